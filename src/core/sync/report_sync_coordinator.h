#pragma once

#include "core/auth/access_roles.h"
#include "features/reports/domain/daily_report.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace zendrel {

// Moves reports between the local store and the backend. One of the application services that
// exist only with a backend.
class ReportSyncCoordinator {
public:
    virtual ~ReportSyncCoordinator() = default;

    // Pushes one report and stores its outcome (sync state, error text, revision); returns the
    // report with that outcome. A failed push is an outcome, not an exception.
    virtual QCoro::Task<DailyReport> pushOne(DailyReport report, AccessProfile profile) = 0;

    // Pushes what is pending, pulls the backend's reports and returns the store's new list.
    virtual QCoro::Task<QList<DailyReport>> synchronize(AccessProfile profile) = 0;
};

} // namespace zendrel
