#include "app/app_screens.h"

#include "features/reports/presentation/productivity_page.h"
#include "features/reports/presentation/sync_center_page.h"

namespace zendrel {

Page *AppScreens::create(Screen screen, const ScreenArgs &args)
{
    // Each screen joins here as it is built: OfficeDashboardPage(args.reports, args.profile),
    // OfficialReportsWorkflowPage(args.reports),
    // UserManagementPage(args.profile).
    switch (screen) {
    case Screen::Productivity:
        return new ProductivityPage(m_services, args.reports);
    case Screen::SyncCenter:
        // The editor offers it only with a profile.
        return args.profile ? new SyncCenterPage(m_services, *args.profile) : nullptr;
    default:
        return nullptr;
    }
}

} // namespace zendrel
