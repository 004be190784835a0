#include "app/app_screens.h"

namespace zendrel {

Page *AppScreens::create(Screen screen, const ScreenArgs &args)
{
    // Each screen joins here as it is built: OfficeDashboardPage(args.reports, args.profile),
    // OfficialReportsWorkflowPage(args.reports), SyncCenterPage(args.profile),
    // ProductivityPage(args.reports), UserManagementPage(args.profile).
    Q_UNUSED(screen);
    Q_UNUSED(args);
    Q_UNUSED(m_services);
    return nullptr;
}

} // namespace zendrel
