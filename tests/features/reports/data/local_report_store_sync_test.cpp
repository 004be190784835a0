// How push outcomes and later saves of older copies meet in the store.
#include "features/reports/data/local_report_store.h"

#include "store_fixtures.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace zendrel;
using zendrel::test::await;
using zendrel::test::storedReport;

namespace {

// Closes the shared store before and after each test, so each test opens the database anew under
// its own ScopedAppRoot.
class LocalReportStoreSyncTest : public ::testing::Test {
protected:
    void SetUp() override { await(LocalReportStore::closeForTesting()); }
    void TearDown() override { await(LocalReportStore::closeForTesting()); }

    // A sent report stored as pending at `revision`.
    DailyReport pending(std::int64_t revision)
    {
        DailyReport r = storedReport(DateTime::local(2025, 3, 10));
        r.status = QStringLiteral("sent");
        r.syncState = SyncState::pending;
        r.cloudRevision = revision;
        await(store.saveReport(r));
        return r;
    }

    // Looks the report up by id in a full load; records a non-fatal failure and returns a default
    // report when it is absent.
    DailyReport stored(const QString &id)
    {
        for (const DailyReport &r : await(store.loadReports())) {
            if (r.id == id)
                return r;
        }
        ADD_FAILURE() << "no stored report " << id.toStdString();
        return {};
    }

    // `from` is the cloud revision the push started from. The return value is the report as the
    // store holds it after applying the outcome.
    DailyReport record(const DailyReport &pushed, std::int64_t from, SyncState state, const QString &error = {})
    {
        return await(store.recordPushOutcome({pushed, from, state, error}));
    }

    zendrel::test::ScopedAppRoot root;
    LocalReportStore store;
};

struct OutcomeCase {
    const char *name;
    bool editedMeanwhile;  // the crew changed the stored report while the push ran
    bool rowWritten;       // the push wrote the row (revision 1 -> 2) before it ended
    SyncState state;
    SyncState expectedState;
    // The cloud revision expected after the outcome: 2 only when the push wrote the row.
    std::int64_t expectedRevision;
    const char *expectedError;
};

// Makes gtest print the case name for a failing parameter instead of raw bytes.
void PrintTo(const OutcomeCase &c, std::ostream *out) { *out << c.name; }

class PushOutcomeTest : public LocalReportStoreSyncTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(PushOutcomeTest, LandsOnTheReportAsStored)
{
    const OutcomeCase &c = GetParam();
    DailyReport pushed = pending(1);
    DailyReport edit = pushed;
    if (c.editedMeanwhile) {
        edit.other = QStringLiteral("añadido mientras se enviaba");
        edit.syncState = SyncState::local;
        // Saving the edit marks the report local and leaves its content different from the pushed
        // copy.
        await(store.saveDraft(edit));
    }
    if (c.rowWritten)
        pushed.cloudRevision = 2;

    // An error text is given only with a failed outcome; the store must drop it when the report is
    // not marked failed.
    const DailyReport after =
        record(pushed, 1, c.state, c.state == SyncState::failed ? QStringLiteral("sin red") : QString());
    EXPECT_EQ(after, stored(pushed.id));
    EXPECT_EQ(after.other, edit.other); // an edit made meanwhile is never replaced by the pushed copy
    EXPECT_EQ(after.syncState, c.expectedState);
    EXPECT_EQ(after.cloudRevision, c.expectedRevision);
    EXPECT_EQ(after.syncError, QString::fromUtf8(c.expectedError));
}

// The edit cases show the rule: a success under an edit keeps the report local but moves its
// revision to 2, so its next push starts from the row the push wrote. A failure under an edit
// leaves the report as it was, with revision 1 and no error.
INSTANTIATE_TEST_SUITE_P(
    Cases, PushOutcomeTest,
    ::testing::Values(OutcomeCase{"SuccessMarksTheSameContentSynced", false, true, SyncState::synced, SyncState::synced, 2, ""},
                      OutcomeCase{"FailureMarksTheSameContentFailed", false, false, SyncState::failed, SyncState::failed, 1, "sin red"},
                      OutcomeCase{"FailureAfterTheRowWasWrittenKeepsItsRevision", false, true, SyncState::failed,
                                  SyncState::failed, 2, "sin red"},
                      OutcomeCase{"SuccessUnderAnEditOnlyMovesItsRevision", true, true, SyncState::synced, SyncState::local, 2, ""},
                      OutcomeCase{"FailureUnderAnEditLeavesIt", true, false, SyncState::failed, SyncState::local, 1, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LocalReportStoreSyncTest, OlderCopiesSavedAfterAPushNeitherUnsyncItNorTakeItsRevisionBack)
{
    const DailyReport sent = pending(1);
    DailyReport pushed = sent;
    pushed.cloudRevision = 2;
    record(pushed, 1, SyncState::synced);
    // After a push from revision 1 that reached revision 2, asking for the base of revision 1
    // gives 2.
    EXPECT_EQ(await(store.baseRevision(sent.id, 1)), 2);

    // The editor's copy, taken before the outcome arrived, saved again unchanged: still synced.
    DailyReport stale = sent;
    // This stale copy still says pending at revision 1; saving it unchanged neither unsyncs the
    // report nor lowers its revision.
    await(store.saveDraft(stale));
    EXPECT_EQ(stored(sent.id).syncState, SyncState::synced);
    EXPECT_EQ(stored(sent.id).cloudRevision, 2);

    // Edited: unsynced again, based on the revision the push left.
    stale.other = QStringLiteral("cambio posterior");
    stale.syncState = SyncState::local;
    await(store.saveDraft(stale));
    EXPECT_EQ(stored(sent.id).syncState, SyncState::local);
    EXPECT_EQ(stored(sent.id).cloudRevision, 2);

    // A revision the device did not reach by its own pushes is kept as given.
    EXPECT_EQ(await(store.baseRevision(sent.id, 2)), 2);
    // Revisions 2 and 5 are not starting points of this device's own pushes, so they come back
    // unchanged.
    EXPECT_EQ(await(store.baseRevision(sent.id, 5)), 5);
}

TEST_F(LocalReportStoreSyncTest, AFailureNeverUnmarksWhatTheStoreAlreadyHoldsAsSynced)
{
    DailyReport synced = pending(3);
    synced.syncState = SyncState::synced;
    await(store.saveReport(synced));
    DailyReport late = synced;
    late.syncState = SyncState::pending;
    // The failure was recorded from revision 3, which the store already holds as synced, so the
    // report stays synced.
    EXPECT_EQ(record(late, 3, SyncState::failed, QStringLiteral("Conflicto")).syncState, SyncState::synced);
}

TEST_F(LocalReportStoreSyncTest, AnOutcomeForAReportNoLongerStoredStoresThePushedCopy)
{
    DailyReport r = storedReport(DateTime::local(2025, 3, 11));
    r.status = QStringLiteral("sent");
    r.cloudRevision = 1;
    // The report was never saved, so the store keeps the pushed copy with the outcome's state and
    // revision.
    const DailyReport after = record(r, 0, SyncState::synced);
    EXPECT_EQ(stored(r.id), after);
    EXPECT_EQ(after.syncState, SyncState::synced);
    EXPECT_EQ(after.cloudRevision, 1);
}

} // namespace
