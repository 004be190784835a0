/*
 * Runs the report editor with scripted sync, rules and update services to check when it reaches
 * the cloud and what it shows. ScriptedSync records each pushed report id and the pushing
 * username, marks the report synced with revision 1 and writes it to its store; synchronize counts
 * calls and returns the stored reports. The scripted rules and update services only count calls,
 * and the update service returns the offer the test set. withBackend puts the three into the
 * fixture's services before the page is created.
 */
#include "editor_fixture.h"

#include "core/productivity/productivity_rules_loader.h"
#include "core/sync/report_sync_coordinator.h"
#include "core/updates/app_update_service.h"
#include "ui/app_bar.h"
#include "ui/message_bar.h"

#include <QAction>
#include <QPushButton>

using namespace zendrel;
using namespace zendrel::test;
using namespace std::chrono_literals;

namespace {

// Stands in for the backend until synchronisation exists: records what the editor asks and
// answers as a successful push and synchronisation would.
class ScriptedSync : public ReportSyncCoordinator {
public:
    explicit ScriptedSync(LocalReportStore store) : m_store(store) {}

    QCoro::Task<DailyReport> pushOne(DailyReport report, AccessProfile profile) override
    {
        pushed.append(report.id);
        pushedBy = profile.username();
        // The pushed report is marked synced with revision 1 and saved before being returned,
        // which is what the page's current report is checked against after sending.
        report.syncState = SyncState::synced;
        report.cloudRevision = 1;
        co_await m_store.saveReport(report);
        co_return report;
    }

    QCoro::Task<QList<DailyReport>> synchronize(AccessProfile) override
    {
        ++synchronizations;
        co_return co_await m_store.loadReports();
    }

    QStringList pushed;
    QString pushedBy;
    int synchronizations = 0;

private:
    LocalReportStore m_store;
};

class ScriptedRules : public ProductivityRulesLoader {
public:
    QCoro::Task<> loadFromSupabase(AccessProfile) override
    {
        ++loads;
        co_return;
    }
    int loads = 0;
};

class ScriptedUpdates : public AppUpdateService {
public:
    QCoro::Task<std::optional<UpdateOffer>> check() override
    {
        ++checks;
        co_return offer;
    }
    std::optional<UpdateOffer> offer;
    int checks = 0;
};

class EditorServicesTest : public EditorTest {
protected:
    void withBackend()
    {
        // Must run before create() or open(), which hand these services to the page when it is
        // built.
        services.sync = sync;
        services.productivityRules = rules;
        services.updates = updates;
    }

    DailyReport holidayDraft()
    {
        DailyReport draft = stored("Fibra", DateTime::local(2026, 3, 3));
        draft.dayType = WorkdayType::holiday; // nothing to fill in on a holiday
        // Stored as the draft, which the editor then opens on instead of starting a new report.
        saveDraft(draft);
        return draft;
    }

    std::shared_ptr<ScriptedSync> sync = std::make_shared<ScriptedSync>(services.store);
    std::shared_ptr<ScriptedRules> rules = std::make_shared<ScriptedRules>();
    std::shared_ptr<ScriptedUpdates> updates = std::make_shared<ScriptedUpdates>();
};

TEST_F(EditorServicesTest, WithABackendAndAProfileTheEditorTakesTheCloudPath)
{
    withBackend();
    updates->offer = UpdateOffer{.versionName = "1.4.0", .notes = std::nullopt, .downloadUrl = "https://example.org/z.msi"};
    const DailyReport draft = holidayDraft();
    FullReportPage *p = open(profileOf(AppRole::worker));

    // Opening: rules, then a synchronisation, then the version check's offer.
    KitDialog *update = waitForDialog();
    ASSERT_NE(update, nullptr);
    // By the time the update dialog is up, exactly one rules load and one synchronisation have
    // happened.
    EXPECT_EQ(rules->loads, 1);
    EXPECT_EQ(sync->synchronizations, 1);
    EXPECT_EQ(update->title(), "Nueva versión 1.4.0");
    EXPECT_EQ(update->text(), "Hay una actualización disponible.");
    EXPECT_EQ(update->buttonTexts(), (QStringList{"Más tarde", "ACTUALIZAR"}));
    // The dialog is dismissed and waited out so the next waitForDialog finds the send's dialog
    // rather than this one.
    update->press("Más tarde");
    ASSERT_TRUE(waitUntil([] { return DialogHost::current() == nullptr; }));

    // Sending pushes the report and says it reached the office.
    click(p->findChild<QPushButton *>("sendReport"));
    KitDialog *sent = waitForDialog();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->title(), "Parte sincronizado");
    EXPECT_EQ(sync->pushed, QStringList{draft.id});
    EXPECT_EQ(sync->pushedBy, "ana");
    EXPECT_EQ(p->currentReport().syncState, SyncState::synced);
    EXPECT_EQ(p->currentReport().cloudRevision, 1);
}

TEST_F(EditorServicesTest, ASendingPushesEvenWhenTheScreenClosesDuringItsSave)
{
    withBackend();
    const DailyReport draft = holidayDraft();
    FullReportPage *p = open(profileOf(AppRole::worker));
    // Waiting for the version check, the last opening step, keeps the opening's store operations
    // from taking the delay meant for the send.
    ASSERT_TRUE(waitUntil([&] { return updates->checks == 1; })) << "the opening's cloud work is done";

    // Delays the next store operation, the send's save, by 300 ms so the page can be replaced
    // while that save is pending.
    LocalReportStore::delayOperationForTesting(0, 300ms);
    click(p->findChild<QPushButton *>("sendReport"));
    show(new Page); // the editor goes while its save is on the way to the disk
    ASSERT_TRUE(waitUntil([&] { return sync->pushed == QStringList{draft.id}; }));
    settle();
    EXPECT_EQ(DialogHost::current(), nullptr) << "nothing is shown for a closed screen";
    // Read back through the fixture's store: the single report must be the synced copy the push
    // wrote.
    const QList<DailyReport> reports = await(store.loadReports());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].syncState, SyncState::synced);
}

TEST_F(EditorServicesTest, AMandatoryOfferHasOnlyUpdateAndStaysOpen)
{
    withBackend();
    updates->offer = UpdateOffer{.versionName = "2.0", .notes = "Obligatoria", .downloadUrl = "https://example.org/z.msi",
                                 .mandatory = true};
    open(profileOf(AppRole::office));
    KitDialog *update = waitForDialog();
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->buttonTexts(), QStringList{"ACTUALIZAR"});
    // A mandatory offer cannot be dismissed, and pressing update only opens the download link
    // while the dialog stays current.
    EXPECT_FALSE(update->isDismissible());
    update->press("ACTUALIZAR");
    settle();
    EXPECT_EQ(shell->openedUrls(), QStringList{"https://example.org/z.msi"});
    EXPECT_EQ(DialogHost::current(), update);
}

TEST_F(EditorServicesTest, WithoutAProfileOrWithoutABackendNothingReachesTheCloud)
{
    // Two ways of staying local: backend services without a profile, and a profile with no backend
    // services.
    for (bool backend : {true, false}) {
        SCOPED_TRACE(backend ? "local mode with backend services" : "profile without backend services");
        freshStore();
        if (backend)
            withBackend();
        else
            services.sync = nullptr, services.productivityRules = nullptr, services.updates = nullptr;
        holidayDraft();
        FullReportPage *p = backend ? open() : open(profileOf(AppRole::worker));
        click(p->findChild<QPushButton *>("sendReport"));
        KitDialog *sent = waitForDialog();
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->title(), "Parte guardado");
        sent->press("Cerrar");
        ASSERT_TRUE(waitUntil([] { return DialogHost::current() == nullptr; }));
    }
    // Checked once after both rounds; the scripted objects live for the whole test, so a call in
    // either round would show in these counters.
    EXPECT_TRUE(sync->pushed.isEmpty());
    EXPECT_EQ(sync->synchronizations, 0);
    EXPECT_EQ(rules->loads, 0);
    EXPECT_EQ(updates->checks, 0);
}

TEST_F(EditorServicesTest, ASendingSaveSlowerThanFiveSecondsEndsInTheSavedDialog)
{
    const DailyReport draft = holidayDraft();
    FullReportPage *p = open();
    // The sending's save is the next operation; the disk takes six seconds over it.
    LocalReportStore::delayOperationForTesting(0, 6s);
    click(p->findChild<QPushButton *>("sendReport"));
    KitDialog *sent = waitForDialog(20s);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->title(), "Parte guardado");
    EXPECT_TRUE(MessageBar::currentText(p).isEmpty()) << MessageBar::currentText(p).toStdString();
    ASSERT_EQ(storedReports().size(), 1);
    EXPECT_EQ(storedReports().first().status, "sent");
}

TEST_F(EditorServicesTest, TitleBarActionsAreUnavailableWhileLoading)
{
    // The opening's first read takes a while, as on a slow disk.
    LocalReportStore::delayOperationForTesting(0, 1500ms);
    FullReportPage *p = create(profileOf(AppRole::office));
    settle();
    // settle returns well before the 1.5 s read ends, so the page is still loading here.
    ASSERT_TRUE(p->loading());
    for (QAction *a : p->appBar()->iconActions())
        EXPECT_FALSE(a->isEnabled()) << a->toolTip().toStdString();

    ASSERT_TRUE(waitUntil([&] { return !p->loading(); }, 10s));
    for (QAction *a : p->appBar()->iconActions())
        EXPECT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
}

TEST_F(EditorServicesTest, ALoadThatOutlivesThePageTouchesNothing)
{
    LocalReportStore::delayOperationForTesting(0, 500ms);
    create(profileOf(AppRole::worker));
    // The page goes while its opening still waits for the store.
    closeWindow();
    // The fixture's pointer is cleared since the page is gone once its window closes.
    page = nullptr;
    // The load ends on a page that no longer exists; nothing may touch it (ASan would tell).
    waitUntil([] { return false; }, 1s);
    EXPECT_TRUE(storedReports().isEmpty());
}

} // namespace
