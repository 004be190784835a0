#include "app/backend_startup.h"
#include "app/zendrel_app.h"
#include "common/errors.h"
#include "common/timeout.h"
#include "core/config/app_info.h"
#include "core/config/supabase_config.h"
#include "platform/shell/shell.h"
#include "platform/desktop/qt_shell.h"

#include <QApplication>

#include <memory>

namespace {

QCoro::Task<> startUp(std::unique_ptr<zendrel::ZendrelApp> *window)
{
    using namespace zendrel;
    // 2. Whether the backend exists is decided by the build alone.
    if (SupabaseConfig::isConfigured()) {
        // 3. The backend client is ready before the first screen.
        try {
            co_await initialiseBackend();
        } catch (const std::exception &e) {
            // The access gate shows the sign-in screen without a session; nothing else to do here.
            qWarning("backend start-up failed: %s", e.what());
        }
    }
    // 4. The application shell.
    *window = std::make_unique<ZendrelApp>();
    (*window)->show();
}

} // namespace

int main(int argc, char **argv)
{
    // 1. The user-interface toolkit.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zendrel"));
    QApplication::setApplicationVersion(zendrel::AppInfo::version());
    zendrel::Shell::install(std::make_unique<zendrel::QtShell>());

    std::unique_ptr<zendrel::ZendrelApp> window;
    zendrel::startDetached(startUp(&window), [](std::exception_ptr e) {
        qCritical("start-up failed: %s", qPrintable(zendrel::errorText(e)));
        QCoreApplication::exit(1);
    });
    const int code = app.exec();
    window.reset();
    return code;
}
