/*
 * Tests the history sheet opened from the report editor: which row actions each role and
 * correction state gets, how deletion behaves with and without a backend, reopening a returned
 * report for correction, and a draft row's subtitle and detail page. Each test seeds reports with
 * `report` before calling `history`, which opens the editor and waits for the sheet. The sheet is
 * kept in `sheet` for title checks. Rows are found by report id because the editor's own draft can
 * add rows. `press` flushes pending layout before it reads an action's rect, and `confirmDeletion`
 * accepts the dialog that every deletion goes through.
 */
#include "editor_fixture.h"

#include "core/sync/report_sync_coordinator.h"
#include "features/reports/presentation/report_detail_page.h"
#include "features/reports/presentation/report_history.h"
#include "ui/bottom_sheet.h"
#include "ui/item_list.h"
#include "ui/message_bar.h"

#include <QPushButton>

namespace zendrel::test {
namespace {

// A backend that is configured but holds nothing: the editor's opening synchronisation reads the
// store, and nothing else of it is used by the history.
class IdleSync : public ReportSyncCoordinator {
public:
    explicit IdleSync(LocalReportStore store) : m_store(store) {}
    // Hands back exactly what the store holds, so the opening synchronisation runs against a
    // configured backend without a server.
    QCoro::Task<QList<DailyReport>> synchronize(AccessProfile) override { co_return co_await m_store.loadReports(); }

private:
    LocalReportStore m_store;
};

class ReportHistoryTest : public EditorTest {
protected:
    // Dated 2026-03-`day` with project "Obra `day`"; a sent report gets `sentAt` at 18:00 that
    // same day. It is saved before returning, so it is in the store before the editor opens.
    DailyReport report(int day, bool sent, SyncState state = SyncState::local, QString correction = {})
    {
        DailyReport r = stored(QStringLiteral("Obra %1").arg(day), DateTime::local(2026, 3, day));
        r.crewCode = QStringLiteral("GRUPO-07");
        if (sent) {
            r.status = QStringLiteral("sent");
            r.sentAt = DateTime::local(2026, 3, day, 18);
        }
        r.syncState = state;
        r.correctionStatus = std::move(correction);
        // Set on every report so that the reopen message in WorkerReopensAReturnedReport can end
        // with this reason.
        r.correctionReason = QStringLiteral("Faltan fotos");
        save(r);
        return r;
    }
    // Opens the editor, then its history, and returns the sheet's content.
    ReportHistory *history(std::optional<AccessProfile> profile = std::nullopt)
    {
        open(std::move(profile));
        start(page->_history());
        // EXPECT rather than ASSERT because this helper returns a value; on timeout `sheet` is
        // null and nullptr comes back, which each caller asserts against.
        EXPECT_TRUE(waitUntil([] { return BottomSheet::current() != nullptr; }));
        sheet = BottomSheet::current();
        return sheet ? qobject_cast<ReportHistory *>(sheet->content()) : nullptr;
    }
    // The editor may have stored a fresh draft of its own: rows are found by report.
    static int rowOf(ReportHistory *h, const DailyReport &r)
    {
        for (int row = 0; row < h->model()->rowCount(); ++row) {
            if (h->reportAt(row).id == r.id)
                return row;
        }
        // -1 means the report has no row; callers pass it straight on to `model()->index`, which
        // then gives an invalid index.
        return -1;
    }
    static QStringList actionsOf(ReportHistory *h, int row)
    {
        QStringList names;
        for (const RowAction &a : h->list()->actionsOf(h->model()->index(row)))
            names << a.name;
        return names;
    }
    static void press(ReportHistory *h, int row, const QString &action)
    {
        // Posted layout requests are delivered and the queue is drained first; otherwise the list
        // may not have placed its rows and `actionRect` comes back empty.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const QRect at = h->list()->actionRect(h->model()->index(row), action);
        ASSERT_FALSE(at.isEmpty()) << action.toStdString();
        // Clicks the centre of the action's rect on the viewport, so it goes through the list's
        // own hit-testing.
        QTest::mouseClick(h->list()->viewport(), Qt::LeftButton, {}, at.center());
    }
    void confirmDeletion()
    {
        KitDialog *dialog = waitForDialog();
        ASSERT_NE(dialog, nullptr);
        // The title is checked before pressing, so a different dialog fails the test instead of
        // being confirmed.
        EXPECT_EQ(dialog->title(), QStringLiteral("¿Borrar este parte?"));
        EXPECT_TRUE(dialog->press(QStringLiteral("Borrar parte")));
    }
    // Set by `history`; null before that call or when no sheet appeared.
    BottomSheet *sheet = nullptr;
};

TEST_F(ReportHistoryTest, LocalModeOffersDeleteOnEveryRowAndDeletesOnTheDeviceOnly)
{
    const DailyReport older = report(2, true, SyncState::synced);
    const DailyReport newer = report(4, false);
    ReportHistory *h = history();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sheet->title(), QStringLiteral("Histórico · 2 partes"));
    ASSERT_EQ(h->model()->rowCount(), 2);
    // Day 4 comes before day 2, so the newest report is row 0 and row 1 is the synced one from day
    // 2.
    EXPECT_EQ(h->reportAt(0).id, newer.id);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(actionsOf(h, row), QStringList{QStringLiteral("delete")});

    // Synced, yet local mode has no backend to ask: without one the deletion would fail.
    press(h, 1, QStringLiteral("delete"));
    confirmDeletion();
    ASSERT_TRUE(waitUntil([&] { return MessageBar::currentText(page) == "Parte eliminado por administración/oficina"; }));
    const QList<DailyReport> left = storedReports();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].id, newer.id);
    // The title follows the row count: of 2 reports 1 is left, giving "1 partes".
    EXPECT_EQ(sheet->title(), QStringLiteral("Histórico · 1 partes"));
    EXPECT_EQ(h->model()->rowCount(), 1);
}

TEST_F(ReportHistoryTest, RowEndsByRole)
{
    struct Case {
        AppRole role;
        QString correction;
        QStringList actions;
    };
    // Worker with a correction requested gets only "correct", worker without one gets no action,
    // office gets "delete" even when a correction is requested.
    for (const Case &c : {Case{AppRole::worker, QStringLiteral("requested"), {QStringLiteral("correct")}},
                          Case{AppRole::worker, {}, {}},
                          Case{AppRole::office, QStringLiteral("requested"), {QStringLiteral("delete")}}}) {
        // Store and window are rebuilt for each case, so one case's report never shows up in the
        // next.
        freshStore();
        openWindow();
        const DailyReport r = report(3, true, SyncState::synced, c.correction);
        ReportHistory *h = history(profileOf(c.role));
        ASSERT_NE(h, nullptr);
        // Role and correction are streamed so a failing case can be told apart.
        EXPECT_EQ(actionsOf(h, rowOf(h, r)), c.actions) << int(c.role) << c.correction.toStdString();
    }
}

TEST_F(ReportHistoryTest, WorkerReopensAReturnedReport)
{
    const DailyReport returned = report(3, true, SyncState::synced, QStringLiteral("requested"));
    ReportHistory *h = history(profileOf(AppRole::worker));
    ASSERT_NE(h, nullptr);
    const QList<RowAction> offered = h->list()->actionsOf(h->model()->index(rowOf(h, returned)));
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].text, QStringLiteral("Corregir")) << "a filled button, not a bare icon";
    press(h, rowOf(h, returned), QStringLiteral("correct"));
    ASSERT_TRUE(waitUntil([&] { return MessageBar::currentText(page) == "Parte abierto para corregir: Faltan fotos"; }));
    // Opening the report for correction closes the sheet.
    EXPECT_TRUE(waitUntil([] { return BottomSheet::current() == nullptr; }));
    EXPECT_EQ(page->currentReport().id, returned.id);
    const std::optional<DailyReport> draft = storedDraft();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->id, returned.id);
    // The reopened report is stored as the draft under the same id and keeps its requested
    // correction.
    EXPECT_EQ(draft->correctionStatus, QStringLiteral("requested"));
}

TEST_F(ReportHistoryTest, PendingReportWithABackendIsDeletedOnTheDeviceOnly)
{
    // A backend is present, so `cloudEnabled` holds and deletion takes the backend path rather
    // than local mode.
    services.sync = std::make_shared<IdleSync>(services.store);
    report(3, true, SyncState::pending);
    ReportHistory *h = history(profileOf(AppRole::office));
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(page->cloudEnabled());
    // No deletion service is given: a call to the backend would fail and keep the report.
    press(h, 0, QStringLiteral("delete"));
    confirmDeletion();
    ASSERT_TRUE(waitUntil([&] { return MessageBar::currentText(page) == "Parte eliminado por administración/oficina"; }));
    EXPECT_TRUE(storedReports().isEmpty());
}

TEST_F(ReportHistoryTest, SyncedReportThatTheBackendCannotDeleteStays)
{
    services.sync = std::make_shared<IdleSync>(services.store);
    report(3, true, SyncState::synced);
    ReportHistory *h = history(profileOf(AppRole::office));
    ASSERT_NE(h, nullptr);
    press(h, 0, QStringLiteral("delete"));
    confirmDeletion();
    // The synced report needs the backend, and this one cannot delete, so the message reports the
    // cloud failure and the report stays stored.
    ASSERT_TRUE(waitUntil([&] { return MessageBar::currentText(page) == "No se pudo borrar el parte de la nube."; }));
    EXPECT_EQ(storedReports().size(), 1);
}

TEST_F(ReportHistoryTest, DraftAloneOnItsDayShowsItsOwnLightAndTotalAndOpensItsDetail)
{
    report(2, true); // a sent report of another day
    DailyReport draft = stored(QStringLiteral("Obra 5"), DateTime::local(2026, 3, 5));
    Dig trench = Dig::newTrench(newUuid());
    trench.meters = 50;
    draft.trenches.append(trench);
    save(draft);
    ReportHistory *h = history();
    ASSERT_NE(h, nullptr);
    // Computed from the draft alone: the light and "total 50 m" must not include the sent report
    // of day 2.
    const DailyProductivity own = DailyProductivity::fromReports({draft});
    const QString subtitle = h->model()->items()[0].subtitle;
    EXPECT_TRUE(subtitle.contains(QStringLiteral("Semáforo diario %1 (total 50 m) · Borrador").arg(own.light())))
        << subtitle.toStdString();
    // The first line is the reference and the date as day/month/year without leading zeros:
    // 5/3/2026.
    EXPECT_TRUE(subtitle.startsWith(draft.reference() + QStringLiteral(" · 5/3/2026\n")));
    EXPECT_EQ(subtitle.split(u'\n').value(2), QStringLiteral("Medición manual provisional"));

    // The signal is emitted directly rather than clicking, so navigation is tested apart from
    // hit-testing.
    emit h->list()->rowActivated(h->model()->index(0));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ReportDetailPage *>(navigator->currentPage()) != nullptr; }));
    EXPECT_EQ(navigator->currentPage()->title(), draft.reference());
    // The detail page of this draft carries no "delete" button.
    EXPECT_EQ(navigator->currentPage()->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
}

} // namespace
} // namespace zendrel::test
