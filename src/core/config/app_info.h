#pragma once

#include <QString>

namespace zendrel {

// The running build: version, build number and the platform word used by the version check
// and the technical log. The application is a Windows build; a build made elsewhere (tests,
// development) still names itself "windows", so it reads and writes the same rows.
struct AppInfo {
    static QString version();      // "1.3.5"
    static QString buildNumber();  // from the build
    static QString versionWithBuild(); // "1.3.5+12"
    static QString platform();     // "windows"
};

} // namespace zendrel
