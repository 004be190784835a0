/*
 * Builds the main window: it declares the locale, applies the light theme, places and sizes the
 * window, then fills it edge to edge with a navigator whose screen factory shares the services.
 * With a usable backend configuration the access gate is started and chooses the navigator's root;
 * otherwise the report editor becomes the root at once.
 */
#include "app/zendrel_app.h"

#include "app/app_screens.h"
#include "app/auth_gate.h"
#include "core/config/supabase_config.h"
#include "core/theme/app_theme.h"
#include "features/reports/presentation/full_report_page.h"
#include "ui/app_style.h"
#include "ui/navigator.h"
#include "ui/window_size.h"

#include <QVBoxLayout>

namespace zendrel {

// Delegates with the build's own verdict on the backend configuration.
ZendrelApp::ZendrelApp(AppServices &services) : ZendrelApp(services, SupabaseConfig::isConfigured()) {}

ZendrelApp::ZendrelApp(AppServices &services, bool configured)
{
    setObjectName(QStringLiteral("zendrelApp"));
    setWindowTitle(QStringLiteral("Zendrel"));
    AppStyle::declareLocale();
    AppStyle::apply(AppTheme::light());
    placeWindow(this, defaultWindowSize, minimumWindowSize);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(this);
    m_navigator->setScreenFactory(std::make_shared<AppScreens>(services));
    column->addWidget(m_navigator);
    // The gate must be started here, after the navigator exists, because it sets the navigator's
    // root itself.
    if (configured) {
        m_gate = new AuthGate(services, m_navigator, true);
        m_gate->start();
    } else {
        m_navigator->setRoot(new FullReportPage(services));
    }
}

} // namespace zendrel
