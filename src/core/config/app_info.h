#pragma once

#include <QString>

namespace zendrel {

// The running build: version, build number and the platform word used by the version check
// and the technical log.
struct AppInfo {
    static QString version();      // "1.3.5"
    static QString buildNumber();  // from the build
    static QString versionWithBuild(); // "1.3.5+12"
    static QString platform();     // "windows" on Windows, the system's own lower-case name elsewhere
};

} // namespace zendrel
