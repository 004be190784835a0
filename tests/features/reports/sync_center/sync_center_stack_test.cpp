/*
 * Runs the sync centre against a real local backend stack with the services of a signed-in office
 * user, plus a second office user's client that acts as another device. `conflicted` drives a
 * report into a revision conflict through two real pushes. The tests then resolve it from the page
 * menu, keeping the cloud or the local version, and cover a report the cloud does not have, a
 * failed cloud read and a retry. Results are checked on both sides: the local store through
 * `stored` and the backend row through the admin service in `row`.
 */
#include "features/reports/presentation/sync_center_page.h"

#include "common/uuid.h"
#include "core/sync/report_sync_coordinator.h"
#include "core/sync/report_sync_service.h"
#include "platform/supabase/supabase_client.h"
#include "support/stack_screen_fixture.h"
#include "ui/message_bar.h"
#include "ui/popup_menu.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace zendrel;
using namespace zendrel::test;
using namespace std::chrono_literals;

namespace {

// The centre over the real services of an office user on the local stack, and a second office
// device that changes the same reports.
class SyncCenterStack : public StackScreenTest {
protected:
    void SetUp() override
    {
        StackScreenTest::SetUp();
        // When the base setup skips the test, nothing below may touch the stack.
        if (IsSkipped())
            return;
        // The crew code gets the `tag()` suffix, and the crew is created before any report refers
        // to it.
        crewCode = QStringLiteral("GRUPO-07-") + tag();
        crewId = admin->makeCrew(crewCode);
        const TestUser user = admin->makeUser(QStringLiteral("office"));
        profile = AccessProfile(user.id, user.email, AppRole::office, std::nullopt, std::nullopt);
        services.backend = signedIn(user);
        services.reportSync = std::make_shared<ReportSyncService>(services.backend);
        // Built in order: a signed-in client, a sync service over it, and the coordinator over the
        // store and that service.
        services.sync = std::make_shared<ReportSyncCoordinator>(services.store, services.reportSync);
        const TestUser other = admin->makeUser(QStringLiteral("office"));
        otherProfile = AccessProfile(other.id, other.email, AppRole::office, std::nullopt, std::nullopt);
        // A second office user with its own signed-in client; its pushes come from outside this
        // page's services.
        otherDevice = std::make_shared<ReportSyncService>(signedIn(other));
    }

    std::shared_ptr<SupabaseClient> signedIn(const TestUser &user) const
    {
        // Each user gets a separate client, so the two sessions stay apart.
        auto client = std::make_shared<SupabaseClient>(stack.options());
        await(client->auth().signInWithPassword(user.email, user.password));
        return client;
    }

    DailyReport report(const QString &project)
    {
        DailyReport r(newUuid(), project, QStringLiteral("DP-12"), DateTime::local(2025, 3, 10));
        r.crewCode = crewCode;
        Dig trench = Dig::newTrench(newUuid());
        trench.meters = 90;
        r.trenches.append(trench);
        r.status = QStringLiteral("sent");
        r.sentAt = DateTime::local(2025, 3, 10, 18);
        // The snapshot is frozen only after the 90 m trench and the sent status are set, so it
        // reflects them.
        r.freezeProductivitySnapshot();
        r.syncState = SyncState::pending;
        return r;
    }

    // A report stored here at revision 1 that the other device moved on to revision 2 with
    // "Proyecto Nube" while this one edited it to "Proyecto Local": its push stays in conflict.
    DailyReport conflicted()
    {
        DailyReport r = report(QStringLiteral("Proyecto Inicial"));
        r = await(services.sync->pushOne(r, profile));
        // The first push creates the backend row; the report comes back synced.
        EXPECT_EQ(r.syncState, SyncState::synced);
        DailyReport theirs = r;
        theirs.project = QStringLiteral("Proyecto Nube");
        await(otherDevice->push(theirs, otherProfile));
        // The other device's push moves the row on, and the test expects `theirs` to carry
        // revision 2 after it.
        EXPECT_EQ(theirs.cloudRevision, 2);
        r.project = QStringLiteral("Proyecto Local");
        r.syncState = SyncState::pending;
        LocalReportStore store = services.store;
        // Saved as pending with the local edit before the second push, so the stored copy holds
        // "Proyecto Local" when the push is refused.
        await(store.saveReport(r));
        r = await(services.sync->pushOne(r, profile));
        EXPECT_EQ(r.syncState, SyncState::failed);
        EXPECT_TRUE(SyncCenterPage::isConflict(r.syncError)) << r.syncError.toStdString();
        return r;
    }

    SyncCenterPage *open()
    {
        // Kept in `page` so `resolve` and `headLine` act on the page opened last.
        page = new SyncCenterPage(services, profile);
        QSignalSpy loaded(page, &SyncCenterPage::reloaded);
        show(page);
        EXPECT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }, std::chrono::seconds(10)));
        settle();
        return page;
    }

    // Chooses `choice` in the conflict menu of the only pending card and waits for the reload.
    void resolve(const QString &choice)
    {
        // Each test here has a single conflicted report, so the first match is its menu.
        QToolButton *menu = page->findChild<QToolButton *>("resolveConflict");
        ASSERT_NE(menu, nullptr);
        click(menu);
        ASSERT_TRUE(waitUntil([] { return PopupMenu::current() != nullptr; }));
        // The spy is created after the menu opens but before the choice, so only the reload that
        // the choice causes is counted.
        QSignalSpy loaded(page, &SyncCenterPage::reloaded);
        ASSERT_TRUE(PopupMenu::current()->trigger(choice));
        ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0; }, 20s));
        settle();
        // The page must no longer be busy after the reload that ends the action.
        EXPECT_FALSE(page->isBusy());
    }

    DailyReport stored(const QString &id)
    {
        LocalReportStore store = services.store;
        for (const DailyReport &r : await(store.loadReports())) {
            if (r.id == id)
                return r;
        }
        ADD_FAILURE() << "report " << id.toStdString() << " not stored";
        // After recording the failure a default report is returned, so later checks fail rather
        // than crash.
        return {};
    }

    Json row(const QString &id)
    {
        // Reads the backend row directly with the admin service; `maybeSingle` gives null when
        // there is no row, as CloudVersionOfAReportTheCloudLostSavesNothing expects.
        return await(admin->service().from(QStringLiteral("daily_reports")).select().eq(QStringLiteral("id"), id)
                         .maybeSingle().execute());
    }

    QString headLine() const { return page->findChild<QLabel *>("headLine")->text(); }

    QString crewCode;
    QString crewId;
    // Empty id and email until SetUp fills them in from the created users.
    AccessProfile profile{{}, {}, AppRole::office, std::nullopt, std::nullopt};
    AccessProfile otherProfile{{}, {}, AppRole::office, std::nullopt, std::nullopt};
    std::shared_ptr<ReportSyncService> otherDevice;
    SyncCenterPage *page = nullptr;
};

TEST_F(SyncCenterStack, CloudVersionReplacesTheLocalCopy)
{
    const DailyReport mine = conflicted();
    open();
    ASSERT_EQ(headLine(), "1 parte(s) pendientes");
    resolve("Usar versión de la nube");

    const DailyReport now = stored(mine.id);
    EXPECT_EQ(now.project, "Proyecto Nube");
    EXPECT_EQ(now.syncState, SyncState::synced);
    EXPECT_EQ(now.cloudRevision, 2);
    EXPECT_EQ(headLine(), "Todo sincronizado");
    // Taking the cloud version writes nothing to the backend, so its row stays at revision 2.
    EXPECT_EQ(row(mine.id)["revision"], 2);
}

TEST_F(SyncCenterStack, LocalVersionOverwritesTheCloudAsANewRevision)
{
    const DailyReport mine = conflicted();
    open();
    resolve("Conservar versión local");

    const Json cloud = row(mine.id);
    EXPECT_EQ(cloud["project_name"], "Proyecto Local");
    // Keeping the local version is pushed over revision 2, so the cloud row goes to 3 and the
    // local copy records 3.
    EXPECT_EQ(cloud["revision"], 3);
    const DailyReport now = stored(mine.id);
    EXPECT_EQ(now.project, "Proyecto Local");
    EXPECT_EQ(now.syncState, SyncState::synced);
    EXPECT_EQ(now.cloudRevision, 3);
    EXPECT_EQ(headLine(), "Todo sincronizado");
}

TEST_F(SyncCenterStack, CloudVersionOfAReportTheCloudLostSavesNothing)
{
    // Never reached the backend (or the office deleted it there) yet recorded as a conflict.
    DailyReport lost = report(QStringLiteral("Proyecto Perdido"));
    lost.syncState = SyncState::failed;
    lost.syncError = QStringLiteral("Conflicto de sincronización: existe una versión más reciente.");
    LocalReportStore store = services.store;
    await(store.saveReport(lost));
    const DailyReport before = stored(lost.id);
    open();
    resolve("Usar versión de la nube");

    // Comparing the JSON of both copies shows the stored report was not rewritten at all.
    EXPECT_EQ(stored(lost.id).toJson(), before.toJson());
    // The report stays in conflict and is still counted as pending.
    EXPECT_EQ(headLine(), "1 parte(s) pendientes");
    EXPECT_TRUE(row(lost.id).is_null());
}

TEST_F(SyncCenterStack, FailedCloudReadEndsTheActionWithAMessage)
{
    const DailyReport mine = conflicted();
    open();
    // One GET on daily_reports answers 500, so reading the cloud version fails once.
    admin->addFault({{"method", "GET"}, {"path", "/rest/v1/daily_reports"}, {"action", "status"}, {"status", 500}, {"count", 1}});
    resolve("Usar versión de la nube");

    EXPECT_TRUE(MessageBar::currentText(page).startsWith("No se pudo leer la versión de la nube: "))
        << MessageBar::currentText(page).toStdString();
    const DailyReport now = stored(mine.id);
    EXPECT_EQ(now.project, "Proyecto Local");
    // After the failed read the local copy keeps both its edit and its conflict error.
    EXPECT_EQ(now.syncError, mine.syncError);
    // The menu is there again for another try.
    QToolButton *menu = page->findChild<QToolButton *>("resolveConflict");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(SyncCenterStack, RetryPushesAFailedReport)
{
    DailyReport failed = report(QStringLiteral("Proyecto Norte"));
    failed.syncState = SyncState::failed;
    failed.syncError = QStringLiteral("Sin conexión");
    LocalReportStore store = services.store;
    await(store.saveReport(failed));
    open();
    auto *retry = page->findChild<QPushButton *>("retryPush");
    ASSERT_NE(retry, nullptr);
    QSignalSpy loaded(page, &SyncCenterPage::reloaded);
    click(retry);
    // Shown as pending, with no error, while it goes.
    EXPECT_TRUE(page->isBusy());
    ASSERT_EQ(page->pending().size(), 1);
    EXPECT_EQ(page->pending().first().syncState, SyncState::pending);
    EXPECT_TRUE(page->pending().first().syncError.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0; }, 20s));
    settle();

    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(stored(failed.id).syncState, SyncState::synced);
    // The retry is the first push of this report, so the backend row is created at revision 1.
    EXPECT_EQ(row(failed.id)["revision"], 1);
    EXPECT_EQ(headLine(), "Todo sincronizado");
}

} // namespace
