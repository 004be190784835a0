/*
 * Tests ReportSyncCoordinator over the fixture's local report store and a worker's
 * ReportSyncService on the local stack. Each test saves reports locally, runs synchronize or
 * pushOne, and checks both the returned reports and what the store holds afterwards. The tests
 * cover one report's failure leaving the others unaffected, merging deletions made by the office
 * with unsent local work, a draft saved during the merge, a second caller joining a running
 * synchronisation, a send that waits for the in-flight push of the same report, and outcomes that
 * keep edits made while a push ran. Timing is forced with LocalReportStore test hooks and gateway
 * stall faults, and waitUntil polls for the awaited states.
 */
#include "core/sync/report_sync_coordinator.h"

#include "common/failures.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

namespace zendrel::test {
namespace {

class ReportSyncCoordinatorTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        if (IsSkipped())
            return;
        // Built only when the stack is available; the coordinator shares the fixture's store with
        // the worker's service.
        w = std::make_unique<Pusher>(worker());
        sync = std::make_unique<ReportSyncCoordinator>(store, w->service);
    }

    // Saves the report to the local store and hands back the saved copy, so tests can write x =
    // saved(report(n)).
    DailyReport saved(DailyReport r)
    {
        await(store.saveReport(r));
        return r;
    }

    // Linear search of everything the store loads; nullopt when no report has that id.
    std::optional<DailyReport> storedReport(const QString &id)
    {
        for (const DailyReport &r : await(store.loadReports())) {
            if (r.id == id)
                return r;
        }
        return std::nullopt;
    }

    std::unique_ptr<Pusher> w;
    std::unique_ptr<ReportSyncCoordinator> sync;
};

TEST_F(ReportSyncCoordinatorTest, EveryPendingReportIsPushedAndOneFailureStopsNoOther)
{
    std::vector<FailureRecord> failures;
    // Failure records are collected for this test, and the previous sink is restored right after
    // the run.
    const FailureSink previous = setFailureSink([&](const FailureRecord &r) { failures.push_back(r); });
    const DailyReport first = saved(report(3));
    DailyReport second = report(4);
    // A media path under root that is never created, so this report's push fails on the missing
    // file.
    second.media = {root.path() + QStringLiteral("/perdida.jpg")};
    second = saved(second);
    const DailyReport third = saved(report(5));

    const QList<DailyReport> after = await(sync->synchronize(w->profile));
    setFailureSink(previous);

    const QString missing =
        QStringLiteral("Falta el archivo perdida.jpg. El parte queda pendiente y no se marcará como sincronizado.");
    // The returned list is what the store now holds, in saved order: first, second, third.
    EXPECT_EQ(after, await(store.loadReports()));
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[0].syncState, SyncState::synced);
    EXPECT_EQ(after[1].syncState, SyncState::failed);
    EXPECT_EQ(after[1].syncError, missing);
    // A failed report still counts as pending, so a later synchronisation retries it.
    EXPECT_TRUE(ReportSyncCoordinator::isPending(after[1]));
    EXPECT_EQ(after[2].syncState, SyncState::synced);
    // The third report is pushed as revision 1 even though the second failed before it.
    EXPECT_EQ(after[2].cloudRevision, 1);
    // Exactly one failure is reported, carrying the failing report's id.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].area, "report_sync");
    EXPECT_EQ(failures[0].message, missing);
    EXPECT_EQ(failures[0].details.at("report_id"), second.id.toStdString());
}

TEST_F(ReportSyncCoordinatorTest, LocalWorkSurvivesAndWhatTheOfficeDeletedGoesUnlessChangedHere)
{
    // This draft is expected back exactly as saved after both runs.
    const DailyReport draft = saved(report(2, QStringLiteral("draft"))); // unknown to the cloud
    const DailyReport deleted = saved(report(3));
    DailyReport changed = saved(report(4));
    // The first run pushes deleted and changed, so both exist in the cloud before the office
    // deletes them.
    await(sync->synchronize(w->profile));
    // Pushed from another device of the crew.
    DailyReport elsewhere = report(5);
    // Pushed only through the service, so it can reach the local store only by the coordinator's
    // pull.
    await(w->service->push(elsewhere, w->profile));

    const Pusher o = office();
    await(o.service->deleteAsOffice(deleted.id));
    await(o.service->deleteAsOffice(changed.id));
    changed = *storedReport(changed.id);
    changed.other = QStringLiteral("cambio que aún no ha subido");
    // Marked pending after the deletion, so this copy holds a local change that has not been sent.
    changed.syncState = SyncState::pending;
    changed = saved(changed);

    const QList<DailyReport> after = await(sync->synchronize(w->profile));
    QStringList ids;
    for (const DailyReport &r : after)
        ids << r.id;
    // The deleted report, unchanged here, is dropped, while the changed one is kept; elsewhere
    // arrives from the pull.
    EXPECT_EQ(ids, QStringList({draft.id, changed.id, elsewhere.id}));
    EXPECT_EQ(after[0], draft);
    // The cloud keeps the deleted row from the crew and the push cannot overwrite it: the local
    // change stays, failed with a conflict the synchronisation centre recognises.
    EXPECT_EQ(after[1].other, changed.other);
    EXPECT_EQ(after[1].syncState, SyncState::failed);
    EXPECT_EQ(after[1].syncError, QStringLiteral("El parte fue modificado desde otro dispositivo. No se ha "
                                                 "sobrescrito ningún dato; revisa el conflicto desde oficina."));
    EXPECT_EQ(after[2].syncState, SyncState::synced);
    EXPECT_EQ(after, await(store.loadReports()));
}

TEST_F(ReportSyncCoordinatorTest, ADraftSavedWhileTheCloudIsMergedIsKept)
{
    DailyReport draft = report(2, QStringLiteral("draft"));
    await(store.saveDraft(draft));
    // The synchronisation's operations: the first load, then the merge, held up on the disk.
    const int before = LocalReportStore::operationsStartedForTesting();
    // Holds one store operation for 1.5 s so the draft can be saved while the synchronisation's
    // merge is held.
    LocalReportStore::delayOperationForTesting(1, std::chrono::milliseconds(1500));
    Started<QList<DailyReport>> running = start(sync->synchronize(w->profile));
    // Two operations started means the held merge is under way when the draft is changed.
    ASSERT_TRUE(waitUntil([&] { return LocalReportStore::operationsStartedForTesting() >= before + 2; },
                          std::chrono::seconds(20)));
    draft.other = QStringLiteral("escrito durante la sincronización");
    await(store.saveDraft(draft));
    ASSERT_TRUE(waitUntil([&] { return running->finished; }, std::chrono::seconds(20)));
    ASSERT_FALSE(running->error) << errorText(running->error).toStdString();
    // The draft written during the merge survives, so the merge did not write back the draft it
    // loaded first.
    EXPECT_EQ(await(store.loadDraft())->other, draft.other);
}

TEST_F(ReportSyncCoordinatorTest, ASecondCallerJoinsTheRunningSynchronisation)
{
    saved(report(3));
    int started = 0;
    QStringList finished;
    // Counts run starts and records each finish as "ok" or its error text.
    QObject::connect(sync.get(), &ReportSyncCoordinator::synchronizationStarted, [&] { ++started; });
    QObject::connect(sync.get(), &ReportSyncCoordinator::synchronizationFinished,
                     [&](bool ok, const QString &error) { finished << (ok ? QStringLiteral("ok") : error); });
    Started<QList<DailyReport>> one = start(sync->synchronize(w->profile));
    // The run is marked as synchronising as soon as synchronize is called, before it is awaited.
    EXPECT_TRUE(sync->isSynchronizing());
    // The second call joins the running one: same result, one start and one finish.
    const QList<DailyReport> two = await(sync->synchronize(w->profile));
    ASSERT_TRUE(waitUntil([&] { return one->finished; }));
    EXPECT_EQ(*one->value, two);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, QStringList{QStringLiteral("ok")});
    EXPECT_FALSE(sync->isSynchronizing());
    // Revision 1 shows the report was pushed by one run only.
    EXPECT_EQ(two.at(0).cloudRevision, 1); // pushed once

    // A failed pull ends the run as failed; the next call starts a new one.
    admin->addFault({{"method", "GET"}, {"path", "/rest/v1/daily_reports"}, {"action", "status"}, {"status", 500}, {"count", 1}});
    // The injected 500 fails the pull of this run, raising BackendError and adding a second finish
    // entry.
    EXPECT_THROW(await(sync->synchronize(w->profile)), BackendError);
    EXPECT_EQ(finished.size(), 2);
    EXPECT_EQ(await(sync->synchronize(w->profile)), two);
    // Three starts: the joined run, the failed one and this new one, whose result equals the first
    // run's.
    EXPECT_EQ(started, 3);
}

TEST_F(ReportSyncCoordinatorTest, ASendingDuringASynchronisationWaitsForThePushOfTheSameReport)
{
    // The editor sends while its opening's synchronisation pushes the very same report.
    DailyReport withPhotos = report(4);
    // Two 4096-byte photos, so the push uploads files as well as writing the row.
    withPhotos.media = {file(QStringLiteral("a.jpg"), QByteArray(4096, 'a')), file(QStringLiteral("b.jpg"), QByteArray(4096, 'b'))};
    const DailyReport sent = saved(withPhotos);
    // The synchronisation's insert is held at the gateway, so the sending comes while it is under
    // way; a second insert of the row would lose to the first and end the sending in a conflict.
    admin->addFault({{"method", "POST"}, {"path", "/rest/v1/daily_reports"}, {"action", "stall"}, {"stall_ms", 1500}, {"count", 1}});
    // No count and no delay: this fault only counts any later insert of the row.
    const Json laterInserts = admin->addFault({{"method", "POST"}, {"path", "/rest/v1/daily_reports"}, {"action", "stall"}, {"stall_ms", 0}});
    Started<QList<DailyReport>> running = start(sync->synchronize(w->profile));
    // The one-shot fault has been used, so the synchronisation's insert is now held at the
    // gateway.
    ASSERT_TRUE(waitUntil([&] { return admin->faults().size() == 1; }));
    const DailyReport outcome = await(sync->pushOne(sent, w->profile));
    // Zero hits: pushOne made no insert of its own while the synchronisation's push was under way.
    EXPECT_EQ(admin->faultHits(laterInserts), 0) << "the sending waited for the push under way";
    ASSERT_TRUE(waitUntil([&] { return running->finished; }));
    EXPECT_FALSE(running->error);
    EXPECT_EQ(outcome.syncState, SyncState::synced) << outcome.syncError.toStdString();
    const std::optional<DailyReport> stored = storedReport(sent.id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->syncState, SyncState::synced);
    // The local revision matches the cloud row's, whatever number both pushes ended on.
    EXPECT_EQ(stored->cloudRevision, row(sent.id).value("revision", 0));
}

TEST_F(ReportSyncCoordinatorTest, APushOutcomeKeepsEditsMadeWhileItRan)
{
    const Pusher o = office(); // may change a sent row again
    ReportSyncCoordinator officeSync(store, o.service);
    DailyReport editing = saved(report(3));
    // applyOutcome copies the push result into the editor's copy, giving synced and revision 1.
    ReportSyncCoordinator::applyOutcome(editing, await(officeSync.pushOne(editing, o.profile)));
    EXPECT_EQ(editing.syncState, SyncState::synced);
    EXPECT_EQ(editing.cloudRevision, 1);

    editing.other = QStringLiteral("segunda versión");
    editing.syncState = SyncState::pending;
    await(store.saveReport(editing));
    // Pushes the second version while the editor keeps working on its own copy.
    Started<DailyReport> pushing = start(officeSync.pushOne(editing, o.profile));
    // The crew goes on typing while that version goes up.
    editing.other = QStringLiteral("tercera versión");
    editing.syncState = SyncState::local;
    // Saved as local through saveDraft while that push is still running.
    await(store.saveDraft(editing));
    ASSERT_TRUE(waitUntil([&] { return pushing->finished; }, std::chrono::seconds(20)));
    ASSERT_FALSE(pushing->error);

    const DailyReport outcome = *pushing->value;
    // The outcome is what the store holds: the third text and local state are kept, with the
    // cloud's revision 2 taken in.
    EXPECT_EQ(outcome, *storedReport(editing.id));
    EXPECT_EQ(outcome.other, "tercera versión");
    EXPECT_EQ(outcome.syncState, SyncState::local);
    EXPECT_EQ(outcome.cloudRevision, 2);
    // The cloud got only the version that was pushed.
    EXPECT_EQ(row(editing.id).at("payload").at("other"), "segunda versión");

    // The editor's copy still names revision 1 (its outcome not applied yet): sending it is the
    // next revision, not a conflict with this device's own push.
    editing.status = QStringLiteral("sent");
    editing.syncState = SyncState::pending;
    await(store.saveReport(editing));
    const DailyReport next = await(officeSync.pushOne(editing, o.profile));
    EXPECT_EQ(next.syncError, "");
    EXPECT_EQ(next.syncState, SyncState::synced);
    // Sent from the copy that still holds revision 1, it succeeds as revision 3 and the cloud now
    // holds the third text.
    EXPECT_EQ(next.cloudRevision, 3);
    EXPECT_EQ(row(editing.id).at("payload").at("other"), "tercera versión");
}

} // namespace
} // namespace zendrel::test
