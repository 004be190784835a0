#pragma once

#include "core/auth/access_roles.h"
#include "features/reports/domain/daily_report.h"

#include <QCoro/QCoroTask>
#include <QList>

class QWidget;

namespace zendrel {

// The cloud side of the report editor: productivity rules, push and synchronisation, the
// version check and signing out. Local mode has none; a configured build hands the editor an
// implementation over the backend client. The editor applies its own time limits around these
// calls and checks after each one that it is still shown.
class ReportEditorServices {
public:
    virtual ~ReportEditorServices() = default;

    // ProductivityRules::loadFromSupabase for the user's crew.
    virtual QCoro::Task<> loadProductivityRules(AccessProfile profile) = 0;

    // ReportSyncCoordinator::pushOne over the editor's store: pushes, records the outcome in the
    // report (syncState, syncError) and saves it. Push errors are not raised; the report with
    // its outcome is returned so the editor can show it.
    virtual QCoro::Task<DailyReport> pushOne(DailyReport report, AccessProfile profile) = 0;

    // ReportSyncCoordinator::synchronize: the store's new list of reports.
    virtual QCoro::Task<QList<DailyReport>> synchronize(AccessProfile profile) = 0;

    // AppUpdateService::check over the given screen; raises nothing.
    virtual QCoro::Task<> checkForUpdate(QWidget *screen) = 0;

    // AuthService::signOut; the access gate then shows the sign-in screen.
    virtual QCoro::Task<> signOut() = 0;
};

} // namespace zendrel
