#include "app/zendrel_app.h"

#include "app/app_screens.h"
#include "app/home_placeholder_page.h"
#include "core/config/supabase_config.h"
#include "core/theme/app_theme.h"
#include "features/reports/presentation/full_report_page.h"
#include "ui/app_style.h"
#include "ui/navigator.h"
#include "ui/window_size.h"

#include <QVBoxLayout>

namespace zendrel {

ZendrelApp::ZendrelApp(AppServices &services)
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
    m_navigator->setRoot(createFirstPage(services));
}

Page *ZendrelApp::createFirstPage(AppServices &services)
{
    // The access gate (configured builds) takes this place.
    if (SupabaseConfig::isConfigured())
        return new HomePlaceholderPage(HomePlaceholderPage::Mode::Gate);
    return new FullReportPage(services);
}

} // namespace zendrel
