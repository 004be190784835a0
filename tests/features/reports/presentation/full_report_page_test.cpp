/*
 * Tests the report editor over a real store in local mode and under worker, office and
 * administrator profiles. The cases cover the title-bar actions and subtitle each role gets, how
 * the crew code comes from a worker's profile or is typed by office users, and what the editor
 * opens on with no draft or with a store that cannot open. The send flow is traced through the
 * incomplete-report dialog, the stored sent report with its time, light and correction status, and
 * the new report offered afterwards. The last cases show how editing or saving a draft changes a
 * sent report's state.
 */
#include "editor_fixture.h"

#include "common/clock.h"
#include "features/reports/presentation/day_section.h"
#include "features/reports/presentation/sync_banner.h"
#include "ui/app_bar.h"
#include "ui/message_bar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace zendrel;
using namespace zendrel::test;

namespace {

QStringList visibleActionTips(FullReportPage *page)
{
    // Hidden actions are left out and the bar's order is kept, so each case's list is compared in
    // order.
    QStringList tips;
    for (QAction *a : page->appBar()->iconActions()) {
        if (a->isVisible())
            tips.append(a->toolTip());
    }
    return tips;
}

} // namespace

TEST_F(EditorTest, TitleBarActionsFollowTheRole)
{
    struct Case {
        const char *name;
        std::optional<AccessProfile> profile;
        QStringList actions;
        QString subtitle;
    };
    // Office and administrator share this list; only these two get user management, and local mode
    // has no sign-out.
    const QStringList office{"Vista oficina", "Mediciones oficiales", "Sincronización", "Productividad", "Histórico",
                             "Usuarios y accesos", "Cerrar sesión"};
    const Case cases[] = {
        {"local mode",
         std::nullopt,
         {"Vista oficina", "Mediciones oficiales", "Sincronización", "Productividad", "Histórico"},
         "GRUPO-01 · Modo local"},
        {"worker", profileOf(AppRole::worker), {"Sincronización", "Productividad", "Histórico", "Cerrar sesión"}, "GRUPO-07 · ana"},
        {"office", profileOf(AppRole::office, std::nullopt), office, "GRUPO-01 · ana"},
        {"administrator", profileOf(AppRole::administrator), office, "GRUPO-07 · ana"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshStore();
        FullReportPage *p = open(c.profile);
        EXPECT_EQ(p->title(), "ZENDREL");
        // The subtitle takes the profile's crew; with no crew on the profile, and in local mode,
        // it shows GRUPO-01.
        EXPECT_EQ(p->subtitle(), c.subtitle);
        EXPECT_EQ(visibleActionTips(p), c.actions);
        // Synchronisation needs somebody signed in.
        EXPECT_EQ(p->appBar()->action("syncCenter")->isEnabled(), c.profile.has_value());
    }
}

TEST_F(EditorTest, WorkerCrewCodeIsWrittenIntoTheDraftAndEveryNewReport)
{
    DailyReport draft = stored("Fibra Norte", DateTime::local(2026, 3, 2));
    draft.crewCode = "GRUPO-01";
    saveDraft(draft);

    // The draft was saved under GRUPO-01; opening as a GRUPO-07 worker rewrites the crew both in
    // memory and in the stored draft.
    FullReportPage *p = open(profileOf(AppRole::worker, QStringLiteral("GRUPO-07")));
    EXPECT_EQ(p->currentReport().id, draft.id);
    EXPECT_EQ(p->currentReport().crewCode, "GRUPO-07");
    EXPECT_EQ(storedDraft()->crewCode, "GRUPO-07");

    // Read-only for a worker: no field to type another crew into.
    QWidget *day = p->form()->daySection();
    EXPECT_EQ(field(day, "Número de grupo"), nullptr);
    EXPECT_EQ(day->findChild<QLabel *>("crewCode")->text(), "GRUPO-07");

    // A new report started after opening also takes the worker's crew, under a new id.
    p->_newReport();
    EXPECT_EQ(p->currentReport().crewCode, "GRUPO-07");
    EXPECT_NE(p->currentReport().id, draft.id);
}

TEST_F(EditorTest, OfficeUserTypesTheCrewCode)
{
    FullReportPage *p = open(profileOf(AppRole::office));
    QLineEdit *crew = field(p->form()->daySection(), "Número de grupo");
    ASSERT_NE(crew, nullptr);
    clear(crew);
    // The text is kept exactly as typed, lower case included.
    type(crew, "grupo-09");
    EXPECT_EQ(p->currentReport().crewCode, "grupo-09");
    EXPECT_EQ(p->subtitle(), "GRUPO-07 · ana"); // the profile's crew names the title
}

TEST_F(EditorTest, OpeningWithoutDraftStartsANewReport)
{
    {
        SCOPED_TRACE("empty store");
        FullReportPage *p = create();
        // Until the store answers: only the progress indicator, nothing to save or send.
        EXPECT_TRUE(p->isLoading());
        EXPECT_FALSE(p->bottomBar()->isVisible());
        ASSERT_TRUE(waitUntil([&] { return !p->loading(); }));
        EXPECT_FALSE(p->isLoading());
        EXPECT_TRUE(p->bottomBar()->isVisible());
        // A new report has an empty project, and its DP holds only the prefix.
        EXPECT_EQ(p->currentReport().project, "");
        EXPECT_EQ(p->currentReport().dp, "DP-");
        EXPECT_TRUE(p->reports().isEmpty());
        // Not stored until it is edited.
        EXPECT_TRUE(storedReports().isEmpty());
        EXPECT_FALSE(storedDraft().has_value());
    }
    {
        SCOPED_TRACE("reports without draft");
        freshStore();
        // Saved out of date order: the store's order (work date) decides which is last.
        save(stored("Proyecto tardío", DateTime::local(2026, 3, 9)));
        save(stored("Proyecto temprano", DateTime::local(2026, 3, 1)));
        FullReportPage *p = open();
        EXPECT_EQ(p->reports().size(), 2);
        // The new report takes its project from the report with the latest work date, while its DP
        // again starts with the prefix alone.
        EXPECT_EQ(p->currentReport().project, "Proyecto tardío");
        EXPECT_EQ(p->currentReport().dp, "DP-");
        // Opening stores nothing new: the store still holds just the two saved reports.
        EXPECT_EQ(storedReports().size(), 2);
    }
}

TEST_F(EditorTest, UnreadableStoreLeavesTheEditorUsableOnANewReport)
{
    // A file where the database folder should be: the store cannot open.
    const QString folder = QFileInfo(LocalReportStore::databasePath()).absolutePath();
    // The parent folder is made first so the blocking file can be created at the path where the
    // database folder belongs.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    FullReportPage *p = open(profileOf(AppRole::worker, QStringLiteral("GRUPO-04")));
    EXPECT_TRUE(p->reports().isEmpty());
    EXPECT_EQ(p->currentReport().project, "");
    // The worker's crew still fills the new report even though nothing could be read.
    EXPECT_EQ(p->currentReport().crewCode, "GRUPO-04");
    EXPECT_NE(p->form(), nullptr);
    EXPECT_TRUE(p->findChild<QPushButton *>("sendReport")->isVisible());

    // Writes fail too, and the crew is told so rather than shown a saved report.
    type(field(p->form()->daySection(), "Proyecto"), "F");
    EXPECT_EQ(p->currentReport().project, "F");
    // The draft save that typing starts fails and shows its error in the message bar.
    ASSERT_TRUE(waitUntil([&] { return MessageBar::currentText(p).startsWith("No se pudo guardar el borrador: "); }));

    // A fresh holiday report passes the send check, so the failure that follows comes from the
    // save, not from validation.
    p->setCurrentReport([] {
        DailyReport holiday = FullReportPage::fresh();
        holiday.dayType = WorkdayType::holiday;
        return holiday;
    }());
    click(p->findChild<QPushButton *>("sendReport"));
    ASSERT_TRUE(waitUntil([&] { return MessageBar::currentText(p).startsWith("No se pudo guardar el parte: "); }));
    // No success dialog opens after a failed save.
    EXPECT_EQ(DialogHost::current(), nullptr);
}

TEST_F(EditorTest, IncompleteReportIsNotSent)
{
    FullReportPage *p = open();
    addEntry("02"); // a trench without metres
    const QList<DailyReport> before = storedReports();

    click(p->findChild<QPushButton *>("sendReport"));
    KitDialog *dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Parte incompleto");
    // The dialog lists each field to review, here the empty project and the first trench.
    EXPECT_EQ(dialog->text(), "Revisa:\n\nProyecto\nTramo 1");
    EXPECT_EQ(dialog->buttonTexts(), QStringList{"Aceptar"});
    dialog->press("Aceptar");
    EXPECT_TRUE(waitUntil([] { return DialogHost::current() == nullptr; }));

    EXPECT_EQ(p->currentReport().status, "draft");
    EXPECT_EQ(p->currentReport().syncState, SyncState::local);
    // Even a report that failed the check is kept, stored as a draft with its status unchanged.
    ASSERT_TRUE(waitUntil([&] { return storedDraft().has_value(); }));
    EXPECT_EQ(storedDraft()->status, "draft");
}

TEST_F(EditorTest, SendingStoresTheReportAndOffersANewOne)
{
    // The clock is fixed so the sent time and the new report's work date can be compared exactly.
    ScopedClock clock(DateTime::local(2026, 3, 4, 9, 30));
    DailyReport draft = stored("Fibra Sur", DateTime::local(2026, 3, 3));
    draft.crewCode = "GRUPO-02";
    draft.correctionStatus = "requested";
    draft.correctionReason = "Faltan metros";
    Dig trench = Dig::newTrench(newUuid());
    // This trench's 90 metres decide the light recorded when the report is sent.
    trench.meters = 90;
    draft.trenches.append(trench);
    saveDraft(draft);

    FullReportPage *p = open();
    click(p->findChild<QPushButton *>("sendReport"));
    KitDialog *dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    // Local mode never reaches the office.
    EXPECT_EQ(dialog->title(), "Parte guardado");
    EXPECT_EQ(dialog->text(), "El parte está guardado en el Samsung y se sincronizará cuando vuelva la conexión.");
    EXPECT_FALSE(dialog->isDismissible());
    EXPECT_TRUE(dialog->buttonTexts().contains("Crear nuevo parte"));
    EXPECT_TRUE(dialog->buttonTexts().contains("Cerrar"));

    const QList<DailyReport> all = storedReports();
    ASSERT_EQ(all.size(), 1);
    const DailyReport &sent = all.first();
    EXPECT_EQ(sent.status, "sent");
    // A requested correction becomes corrected when the report is sent.
    EXPECT_EQ(sent.correctionStatus, "corrected");
    // In local mode the sent report is left pending sync, not synced.
    EXPECT_EQ(sent.syncState, SyncState::pending);
    ASSERT_TRUE(sent.sentAt.has_value());
    EXPECT_EQ(*sent.sentAt, DateTime::local(2026, 3, 4, 9, 30));
    EXPECT_EQ(sent.submittedLight, "Amarillo");
    EXPECT_EQ(p->banner()->stateText(), "Pendiente de sincronizar");
    EXPECT_EQ(p->banner()->statusText(), "ENVIADO");
    EXPECT_EQ(p->reports().size(), 1); // read again after sending

    // The new report keeps the project and crew, resets the DP and trenches, has 5 workers and
    // takes today's date from the fixed clock.
    dialog->press("Crear nuevo parte");
    ASSERT_TRUE(waitUntil([&] { return p->currentReport().id != draft.id; }));
    const DailyReport &next = p->currentReport();
    EXPECT_EQ(next.project, "Fibra Sur");
    EXPECT_EQ(next.crewCode, "GRUPO-02");
    EXPECT_EQ(next.dp, "DP-");
    EXPECT_EQ(next.workers, 5);
    EXPECT_EQ(next.workDate.date(), QDate(2026, 3, 4));
    EXPECT_EQ(next.status, "draft");
    EXPECT_TRUE(next.trenches.isEmpty());
    EXPECT_EQ(p->banner()->statusText(), "BORRADOR");
    // The new report is the draft the editor reopens.
    ASSERT_TRUE(waitUntil([&] { return storedDraft() && storedDraft()->id == next.id; }));
}

TEST_F(EditorTest, AfterCloseTheSentReportStaysOpenAndOtherCorrectionStatesAreKept)
{
    // Empty, corrected and none correction statuses are kept as they are, unlike a requested one.
    for (const char *status : {"", "corrected", "none"}) {
        SCOPED_TRACE(status);
        freshStore();
        DailyReport draft = stored("Fibra", DateTime::local(2026, 3, 3));
        draft.correctionStatus = status;
        draft.dayType = WorkdayType::holiday; // nothing to fill in on a holiday
        saveDraft(draft);
        FullReportPage *p = open();
        click(p->findChild<QPushButton *>("sendReport"));
        KitDialog *dialog = waitForDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->press("Cerrar");
        ASSERT_TRUE(waitUntil([] { return DialogHost::current() == nullptr; }));

        EXPECT_EQ(storedDraft()->correctionStatus, status);
        // Closing the dialog leaves the sent report open in the editor.
        EXPECT_EQ(p->currentReport().id, draft.id);
        EXPECT_EQ(p->banner()->statusText(), "ENVIADO");

        // Editing a sent report makes it local again; it stays sent until it is sent again.
        QLineEdit *note = field(p->form()->daySection(), "Observaciones");
        type(note, "x");
        EXPECT_EQ(p->banner()->stateText(), "Guardado local");
        EXPECT_EQ(p->banner()->statusText(), "ENVIADO");
        // The typed note reaches the stored draft asynchronously, so the test waits for it before
        // checking the stored sync state.
        ASSERT_TRUE(waitUntil([&] { return storedDraft()->noWorkNote == "x"; }));
        EXPECT_EQ(storedDraft()->syncState, SyncState::local);
    }
}

TEST_F(EditorTest, SavingADraftMakesASentReportADraftAgain)
{
    DailyReport sent = stored("Fibra", DateTime::local(2026, 3, 3));
    sent.status = "sent";
    sent.syncState = SyncState::synced;
    saveDraft(sent);
    FullReportPage *p = open();
    EXPECT_EQ(p->banner()->stateText(), "Sincronizado");

    // An explicit draft save turns the status back to draft and confirms it in the message bar.
    click(p->findChild<QPushButton *>("saveDraft"));
    ASSERT_TRUE(waitUntil([&] { return MessageBar::currentText(p) == "Borrador guardado en el móvil"; }));
    EXPECT_EQ(storedDraft()->status, "draft");
    EXPECT_EQ(storedDraft()->syncState, SyncState::synced); // the state is left as it was
    EXPECT_EQ(p->banner()->statusText(), "BORRADOR");
}
