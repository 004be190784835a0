#pragma once

#include "core/auth/access_roles.h"
#include "features/reports/domain/daily_report.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace zendrel {

class SupabaseClient;

// Moves daily reports between this device and the backend: a report is the row of
// `daily_reports` with its photos and videos in the bucket "report-media", each listed in
// `media_files`. Every row carries a revision, and a push never overwrites a newer cloud
// version: it raises ReportSyncConflict instead. Stateless apart from the shared client; it
// saves nothing locally. Every operation raises its failure to the caller.
class ReportSyncService {
public:
    explicit ReportSyncService(std::shared_ptr<SupabaseClient> client);

    // Writes the report's row (inserted, or updated under the revision it was read at) and then
    // uploads its files in order; sets `report.cloudRevision` to the row's new revision as soon
    // as the row is written, also when a file fails afterwards. `report` must outlive the task.
    QCoro::Task<> push(DailyReport &report, AccessProfile profile) const;
    // Every report the backend lets this user read that the office has not deleted, in the
    // backend's order (work date, latest first), each in state synced.
    QCoro::Task<QList<DailyReport>> pull() const;
    // The report with this id, unless absent or deleted by the office.
    QCoro::Task<std::optional<DailyReport>> pullOne(QString id) const;
    // The office's deletion: the backend hides the report from later pulls and audits it.
    QCoro::Task<> deleteAsOffice(QString id) const;

    // The report a `daily_reports` row holds: its payload with the row's official metres,
    // workflow state, revision and times laid over it. FormatError when the payload is unreadable.
    static DailyReport reportFromRow(const nlohmann::ordered_json &row);
    // "{userId}/{reportId}/{incidentId or report}/{fileName}", the file name reduced to
    // A-Z, a-z, 0-9, ".", "_" and "-" (every other character becomes "_").
    static QString objectPath(const QString &userId, const QString &reportId, const QString &parentId,
                              const QString &fileName);

    static constexpr const char *mediaBucket = "report-media";
    static constexpr int pageSize = 1000;

private:
    std::shared_ptr<SupabaseClient> m_client;
};

} // namespace zendrel
