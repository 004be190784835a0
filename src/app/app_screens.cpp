#include "app/app_screens.h"

#include "features/reports/presentation/productivity_page.h"

namespace zendrel {

Page *AppScreens::create(Screen screen, const ScreenArgs &args)
{
    // Each screen joins here as it is built: OfficeDashboardPage(args.reports, args.profile),
    // OfficialReportsWorkflowPage(args.reports), SyncCenterPage(args.profile),
    // UserManagementPage(args.profile).
    switch (screen) {
    case Screen::Productivity:
        return new ProductivityPage(m_services, args.reports);
    default:
        return nullptr;
    }
}

} // namespace zendrel
