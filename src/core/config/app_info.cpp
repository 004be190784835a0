/*
 * Reads the version strings compiled into the build; the platform word is fixed.
 */
#include "core/config/app_info.h"

#include "build_config.h"

namespace zendrel {

QString AppInfo::version() { return QString::fromUtf8(build::appVersion); }
QString AppInfo::buildNumber() { return QString::fromUtf8(build::buildNumber); }
// Joined with '+', as in "1.3.5+12".
QString AppInfo::versionWithBuild() { return version() + QLatin1Char('+') + buildNumber(); }

QString AppInfo::platform() { return QStringLiteral("windows"); }

} // namespace zendrel
