/*
 * Tests the sync centre page over the local store alone or with a stub coordinator: the headline
 * count and cards of pending sent reports, which conflict choices each role gets, conflict
 * detection from the error text, and a failed load followed by a retry. Reports are written
 * through `store` before `open` builds the page and waits for its `reloaded` signal. `sentIn`
 * gives every test the same sent report shape, changing only id, state and error.
 */
#include "features/reports/presentation/sync_center_page.h"

#include "core/sync/report_sync_coordinator.h"
#include "features/reports/domain/sample_reports.h"
#include "support/screen_fixture.h"
#include "ui/popup_menu.h"
#include "ui/state_panel.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace zendrel;
using namespace zendrel::test;

namespace {

// Stored as a `syncError` to make a card a conflict, and also checked directly against
// `isConflict`.
const QString kConflict =
    QStringLiteral("El parte fue modificado desde otro dispositivo. No se ha sobrescrito ningún dato; revisa el "
                   "conflicto desde oficina.");

// A coordinator that is there (the centre offers its actions) but is never asked to push here.
class UnusedSync : public ReportSyncCoordinator {
public:
    QCoro::Task<DailyReport> pushOne(DailyReport report, AccessProfile) override
    {
        // Any push is a test failure; the report is returned unchanged so the coroutine still
        // completes.
        ADD_FAILURE() << "unexpected push";
        co_return report;
    }
    QCoro::Task<QList<DailyReport>> synchronize(AccessProfile) override { co_return QList<DailyReport>{}; }
};

class SyncCenterTest : public ScreenTest {
protected:
    void store(DailyReport r)
    {
        // A local handle on the services' store; the save is awaited so the report is written
        // before any page loads.
        LocalReportStore s = services.store;
        await(s.saveReport(r));
    }

    static DailyReport sentIn(const QString &id, SyncState state, const QString &error = {})
    {
        // Every report here is sent on 2025-03-10; only id, state and error differ.
        DailyReport r = sentReport(id, QDate(2025, 3, 10), 90);
        r.syncState = state;
        r.syncError = error;
        return r;
    }

    SyncCenterPage *open(AppRole role = AppRole::worker)
    {
        auto *page = new SyncCenterPage(services, AccessProfile("u1", "ana", role, std::nullopt, std::nullopt));
        // The spy is attached before `show`, so a reload emitted while showing is not missed.
        QSignalSpy loaded(page, &SyncCenterPage::reloaded);
        show(page);
        // A timeout only records a failure; the page is returned anyway.
        EXPECT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }, std::chrono::seconds(5)));
        settle();
        return page;
    }

    // Looks the label up by object name; there must be one, since a null pointer is dereferenced.
    static QString headLine(SyncCenterPage *page) { return page->findChild<QLabel *>("headLine")->text(); }
    static QStringList cardStates(SyncCenterPage *page)
    {
        QStringList states;
        for (QLabel *l : page->findChildren<QLabel *>("cardState"))
            states.append(l->text());
        return states;
    }
};

TEST_F(SyncCenterTest, HeadLineCountsOnlySentReportsNotSynced)
{
    DailyReport draft = reportOn("draft-1", QDate(2025, 3, 9));
    draft.syncState = SyncState::local;
    store(draft);
    store(sentIn("synced-1", SyncState::synced));
    SyncCenterPage *page = open();
    EXPECT_EQ(headLine(page), "Todo sincronizado");
    // The local draft is not counted and the synced report needs nothing, so no pending card
    // exists.
    EXPECT_TRUE(page->findChildren<QWidget *>("pendingCard").isEmpty());

    store(sentIn("pending-1", SyncState::pending));
    store(sentIn("failed-1", SyncState::failed, "Sin conexión"));
    // A second page is opened so the two new reports are picked up on its load.
    page = open();
    EXPECT_EQ(headLine(page), "2 parte(s) pendientes");
    QStringList ids;
    for (const DailyReport &r : page->pending())
        ids.append(r.id);
    // The test expects the pending report before the failed one, in the order they were stored.
    EXPECT_EQ(ids, QStringList({"pending-1", "failed-1"}));
    // A failed card puts its error on a second line under the state label.
    EXPECT_EQ(cardStates(page), QStringList({label(SyncState::pending), label(SyncState::failed) + "\nSin conexión"}));
    // Without a backend nothing can be pushed.
    for (QPushButton *retry : page->findChildren<QPushButton *>("retryPush"))
        EXPECT_FALSE(retry->isEnabled());
}

TEST_F(SyncCenterTest, ConflictMenuDependsOnRole)
{
    services.sync = std::make_shared<UnusedSync>();
    store(sentIn("conflict-1", SyncState::failed, kConflict));
    store(sentIn("failed-1", SyncState::failed, "Sin conexión"));
    // Worker may only take the cloud version; office and administrator may also keep the local
    // one.
    const struct {
        AppRole role;
        QStringList choices;
    } cases[] = {
        {AppRole::worker, {"Usar versión de la nube"}},
        {AppRole::office, {"Usar versión de la nube", "Conservar versión local"}},
        {AppRole::administrator, {"Usar versión de la nube", "Conservar versión local"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(appRoleName(c.role).toStdString());
        SyncCenterPage *page = open(c.role);
        // A conflict gets the menu; any other failure the retry.
        ASSERT_EQ(page->findChildren<QToolButton *>("resolveConflict").size(), 1) << cardStates(page).join(" | ").toStdString();
        ASSERT_EQ(page->findChildren<QPushButton *>("retryPush").size(), 1);
        QToolButton *menu = page->findChild<QToolButton *>("resolveConflict");
        EXPECT_EQ(menu->toolTip(), "Resolver conflicto");
        click(menu);
        // The wait's result is not checked here; the ASSERT on the next line catches a menu that
        // never opened.
        waitUntil([] { return PopupMenu::current() != nullptr; });
        ASSERT_NE(PopupMenu::current(), nullptr);
        EXPECT_EQ(PopupMenu::current()->texts(), c.choices);
        // Escape closes the menu, and the following wait makes sure it is gone before the next
        // role's page opens it again.
        QTest::keyClick(PopupMenu::current(), Qt::Key_Escape);
        waitUntil([] { return PopupMenu::current() == nullptr; });
    }
}

TEST_F(SyncCenterTest, ConflictIsKnownByItsText)
{
    EXPECT_TRUE(SyncCenterPage::isConflict(kConflict));
    EXPECT_TRUE(SyncCenterPage::isConflict("Conflicto de sincronización: existe una versión más reciente."));
    EXPECT_FALSE(SyncCenterPage::isConflict("Sin conexión"));
    // An empty error is never a conflict.
    EXPECT_FALSE(SyncCenterPage::isConflict(""));
}

TEST_F(SyncCenterTest, FailedLoadShowsErrorAndRetryLoadsAgain)
{
    store(sentIn("pending-1", SyncState::pending));
    // A store failure is injected, and its message must come back as the panel's detail.
    LocalReportStore::failOperationForTesting(0, "Disco lleno");
    SyncCenterPage *page = open();
    ASSERT_EQ(page->panel()->state(), StatePanel::State::Error);
    EXPECT_EQ(page->panel()->heading(), "No se pudo leer la copia local");
    EXPECT_EQ(page->panel()->detail(), "Disco lleno");

    // The spy is set up before the click so the retry's reload is counted.
    QSignalSpy loaded(page, &SyncCenterPage::reloaded);
    click(page->panel()->retryButton());
    ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(page->panel()->state(), StatePanel::State::Content);
    // The retry loads normally, so the injected failure does not affect this second read.
    EXPECT_EQ(headLine(page), "1 parte(s) pendientes");
}

} // namespace
