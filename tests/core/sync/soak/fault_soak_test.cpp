#include "../sync_fixture.h"

#include "core/sync/report_sync_coordinator.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <iostream>

using namespace zendrel;
using namespace zendrel::test;
using namespace std::chrono_literals;

namespace {

// Runs against a stack whose access tokens live seconds, so that session renewals happen all the
// time and can fail too.
class FaultSoak : public SyncTest {
protected:
    FaultSoak() : SyncTest("DEVSTACK_SHORT_TTL_ENV_FILE") {}
};

// Every object of the media bucket under this user's folder.
QSet<QString> storedObjects(StackAdmin &admin, const QString &userId)
{
    QSet<QString> names;
    for (const QString &name : admin.sqlLines(QStringLiteral("select name from storage.objects where bucket_id = "
                                                             "'report-media' and name like '%1/%%'")
                                                  .arg(userId)))
        names.insert(name);
    return names;
}

qsizetype objectCount(StackAdmin &admin, const QString &userId, const QString &reportId)
{
    return admin.sqlLines(QStringLiteral("select name from storage.objects where bucket_id = 'report-media' and name like '%1/%2/%%'")
                              .arg(userId, reportId))
        .size();
}

TEST_F(FaultSoak, EveryReportArrivesOnceWithItsLastContentAndItsFilesThroughRandomFaults)
{
    constexpr int reportCount = 200;
    Pusher crew = worker();
    ReportSyncCoordinator coordinator(store, crew.service);

    // The crew's reports, each with two photos, saved as sent.
    QList<DailyReport> reports;
    for (int i = 0; i < reportCount; ++i) {
        DailyReport r = report(1 + i % 28);
        r.other = QStringLiteral("primer envío %1").arg(i);
        for (int k = 0; k < 2; ++k) {
            QByteArray bytes(3000 + QRandomGenerator::global()->bounded(2000), char('a' + k));
            r.media.append(file(QStringLiteral("foto-%1-%2.jpg").arg(i).arg(k), bytes));
        }
        await(store.saveReport(r));
        reports.append(r);
    }

    // A share of the requests fails, stalls or loses its answer after the server did the work.
    const Json rules = Json::array({
        {{"path", "/auth/v1/token*"}, {"action", "status"}, {"status", 503}, {"share", 0.3}},
        {{"path", "/auth/v1/token*"}, {"action", "drop"}, {"after", true}, {"share", 0.2}},
        {{"path", "/rest/v1/daily_reports*"}, {"action", "status"}, {"status", 500}, {"share", 0.08}},
        {{"path", "/rest/v1/daily_reports*"}, {"action", "drop"}, {"after", true}, {"share", 0.08}},
        {{"path", "/rest/v1/daily_reports*"}, {"action", "stall"}, {"stall_ms", 800}, {"share", 0.03}},
        {{"path", "/storage/v1/object/*"}, {"action", "drop"}, {"share", 0.06}},
        {{"path", "/storage/v1/object/*"}, {"action", "drop"}, {"after", true}, {"share", 0.06}},
        {{"path", "/storage/v1/object/*"}, {"action", "status"}, {"status", 503}, {"share", 0.05}},
        {{"path", "/rest/v1/media_files*"}, {"action", "status"}, {"status", 500}, {"share", 0.06}},
        {{"path", "/rest/v1/media_files*"}, {"action", "drop"}, {"after", true}, {"share", 0.06}},
    });
    const Json added = admin->addFault(rules);

    // A push that says synced has every file of the report in the bucket at that moment.
    int syncedWithoutFiles = 0;
    const auto push = [&](const DailyReport &r) {
        const DailyReport outcome = await(coordinator.pushOne(r, crew.profile), 120s);
        if (outcome.syncState == SyncState::synced && objectCount(*admin, crew.user.id, r.id) < r.media.size())
            ++syncedWithoutFiles;
    };

    // Synchronising until nothing is pending, with the faults still on; returns the rounds.
    const auto pending = [&] {
        int n = 0;
        for (const DailyReport &r : await(store.loadReports()))
            n += r.syncState != SyncState::synced ? 1 : 0;
        return n;
    };
    const auto synchronizeOnce = [&] {
        try {
            await(coordinator.synchronize(crew.profile), 300s);
            return true;
        } catch (const std::exception &e) {
            // A failed round (the pull under a fault) is what the next round is for.
            std::cerr << "synchronisation failed: " << e.what() << "\n";
            return false;
        }
    };
    int rounds = 0;
    const auto synchronizeUntilDone = [&] {
        for (int round = 0; round < 40 && (pending() > 0 || round == 0); ++round) {
            ++rounds;
            synchronizeOnce();
        }
    };

    // Sending: every report once.
    for (const DailyReport &r : std::as_const(reports))
        push(r);
    synchronizeUntilDone();

    // The office returns a quarter of them; the crew corrects and sends them again.
    QStringList returned;
    for (int i = 0; i < reportCount; i += 4)
        returned.append(QLatin1Char('\'') + reports[i].id + QLatin1Char('\''));
    admin->sql(QStringLiteral("update public.daily_reports set correction_status = 'requested', "
                              "correction_reason = 'Faltan metros' where id in (%1)").arg(returned.join(u',')));
    while (!synchronizeOnce())
        ++rounds;
    QHash<QString, QString> lastContent;
    for (DailyReport r : await(store.loadReports())) {
        lastContent.insert(r.id, r.other);
        if (r.correctionStatus != QLatin1String("requested"))
            continue;
        r.other.replace(QStringLiteral("primer"), QStringLiteral("segundo"));
        r.correctionStatus = QStringLiteral("corrected");
        r.syncState = SyncState::pending;
        await(store.saveReport(r));
        lastContent.insert(r.id, r.other);
        push(r);
    }
    EXPECT_EQ(std::count_if(lastContent.cbegin(), lastContent.cend(), [](const QString &c) { return c.startsWith(u"segundo"); }),
              reportCount / 4);
    synchronizeUntilDone();

    int injected = 0;
    for (const Json &rule : admin->faults())
        injected += rule.value("hits", 0);
    admin->clearFaults();
    std::cout << "fault soak: " << injected << " faults injected, " << rounds << " synchronisations in all\n";
    ASSERT_EQ(pending(), 0) << "after " << rounds << " rounds";
    EXPECT_EQ(syncedWithoutFiles, 0) << "a push said synced while files of its report were missing";

    // The backend holds every report exactly once, with the content sent last.
    const Json rows = await(admin->service().from(QStringLiteral("daily_reports")).select(QStringLiteral("id,payload,crew_code"))
                                .eq(QStringLiteral("crew_code"), crewCode).execute());
    ASSERT_EQ(int(rows.size()), reportCount);
    QSet<QString> cloudIds;
    for (const Json &row : rows) {
        const QString id = QString::fromStdString(row.at("id").get<std::string>());
        cloudIds.insert(id);
        EXPECT_EQ(QString::fromStdString(row.at("payload").at("other").get<std::string>()), lastContent.value(id)) << id.toStdString();
    }
    EXPECT_EQ(cloudIds.size(), reportCount);

    // The local store holds every report once, all synced, and every file of each is in the bucket.
    const QList<DailyReport> stored = await(store.loadReports());
    ASSERT_EQ(stored.size(), reportCount);
    const QSet<QString> objects = storedObjects(*admin, crew.user.id);
    const Json media = await(admin->service().from(QStringLiteral("media_files")).select(QStringLiteral("report_id,object_path"))
                                 .eq(QStringLiteral("uploaded_by"), crew.user.id).execute());
    QHash<QString, QSet<QString>> listed;
    for (const Json &m : media)
        listed[QString::fromStdString(m.at("report_id").get<std::string>())].insert(QString::fromStdString(m.at("object_path").get<std::string>()));
    for (const DailyReport &r : std::as_const(stored)) {
        EXPECT_TRUE(cloudIds.contains(r.id));
        const QSet<QString> paths = listed.value(r.id);
        EXPECT_EQ(paths.size(), 2) << r.id.toStdString();
        for (const QString &path : paths)
            EXPECT_TRUE(objects.contains(path)) << path.toStdString();
    }
}

} // namespace
