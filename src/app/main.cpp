#include "app/app_services_factory.h"
#include "app/zendrel_app.h"
#include "common/errors.h"
#include "common/failures.h"
#include "common/timeout.h"
#include "core/config/app_info.h"
#include "core/config/supabase_config.h"
#include "core/diagnostics/technical_log_service.h"
#include "platform/desktop/qt_shell.h"

#include <QApplication>

#include <memory>

namespace {

QCoro::Task<> startUp(zendrel::AppServices *services, std::unique_ptr<zendrel::ZendrelApp> *window)
{
    using namespace zendrel;
    // 3. With a backend (decided by the build in step 2), its client has restored the session
    // before the first screen.
    try {
        co_await initialiseBackend(*services);
    } catch (...) {
        // The access gate shows the sign-in screen without a session.
        recordFailure(area::app, std::current_exception());
    }
    // 4. The application shell.
    *window = std::make_unique<ZendrelApp>(*services);
    (*window)->show();
}

} // namespace

int main(int argc, char **argv)
{
    // 1. The user-interface toolkit.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zendrel"));
    QApplication::setApplicationVersion(zendrel::AppInfo::version());
    // Built once; every page receives them. They outlive the window.
    // 2. Whether the backend exists is decided by the build alone.
    const std::unique_ptr<zendrel::AppServices> services =
        zendrel::buildAppServices(std::make_shared<zendrel::QtShell>(), zendrel::backendOfThisBuild());
    // From here on every background failure is kept in the technical log.
    services->technicalLog->installAsFailureSink();

    std::unique_ptr<zendrel::ZendrelApp> window;
    zendrel::startDetached(startUp(services.get(), &window), [](std::exception_ptr e) {
        qCritical("start-up failed: %s", qPrintable(zendrel::errorText(e)));
        QCoreApplication::exit(1);
    });
    const int code = app.exec();
    window.reset();
    return code;
}
