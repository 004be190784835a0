#include "core/config/app_info.h"

#include "build_config.h"

#include <QSysInfo>

namespace zendrel {

QString AppInfo::version() { return QString::fromUtf8(build::appVersion); }
QString AppInfo::buildNumber() { return QString::fromUtf8(build::buildNumber); }
QString AppInfo::versionWithBuild() { return version() + QLatin1Char('+') + buildNumber(); }

QString AppInfo::platform()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QSysInfo::kernelType().toLower();
#endif
}

} // namespace zendrel
