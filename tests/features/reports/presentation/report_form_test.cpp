/*
 * Drives the report editor FullReportPage through the EditorTest fixture by typing, clicking and
 * answering dialogs and sheets. Results are read from currentReport, the entry cards and the
 * summary card. Sections are addressed by strings such as "02" for trenches, "03" for crossings,
 * "04" for connections, "05" for asphalt restorations, "06" for hourly work and "08" for
 * incidents, matching the card titles the tests expect. Drafts are seeded with stored and
 * saveDraft before open, so the editor starts from them. Other sent reports saved with save feed
 * the day's summary. Media tests queue picker answers on the scripted shell and check the copies
 * written to the report's media folder.
 */
#include "editor_fixture.h"

#include "core/theme/app_theme.h"
#include "features/reports/presentation/connection_section.h"
#include "features/reports/presentation/day_section.h"
#include "features/reports/presentation/other_work_section.h"
#include "features/reports/data/report_media_folder.h"
#include "features/reports/presentation/summary_card.h"
#include "platform/folders.h"
#include "support/scripted_shell.h"
#include "ui/bottom_sheet.h"
#include "ui/date_picker.h"
#include "ui/segmented_button.h"
#include "ui/switch_button.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace zendrel;
using namespace zendrel::test;

namespace {

// Returns the first segment whose text contains the given text, or nullptr. A null result makes
// the following click or comparison fail.
QToolButton *segment(SegmentedButton *segments, const QString &text)
{
    for (int i = 0; i < segments->count(); ++i) {
        if (segments->segment(i)->text().contains(text))
            return segments->segment(i);
    }
    return nullptr;
}

} // namespace

TEST_F(EditorTest, FirstTrenchIsNumberOneAndTurnsCompleteWithItsMetres)
{
    FullReportPage *p = open();
    const AppTheme &t = AppTheme::light();
    // A new trench card opens with the number 1 and stays pending until it has metres. Its entry
    // starts with the location Acera and the surface Asfalto.
    EntryCard *card = addEntry("02");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->title(), "Tramo 1");
    EXPECT_TRUE(card->isOpen());
    EXPECT_EQ(card->statusText(), "○ Pendiente");
    EXPECT_EQ(card->markColor(), t.warning);
    ASSERT_EQ(p->currentReport().trenches.size(), 1);
    const Dig &dig = p->currentReport().trenches.first();
    EXPECT_EQ(dig.location, "Acera");
    EXPECT_EQ(dig.surface, "Asfalto");

    // Typing metres turns the status to complete and the mark colour to the theme's success
    // colour.
    type(field(card, "Metros realizados"), "3");
    EXPECT_EQ(card->statusText(), "✓ Completo");
    EXPECT_EQ(card->markColor(), t.success);
    // Open or closed is the user's from here on.
    EXPECT_TRUE(card->isOpen());
    EXPECT_EQ(p->form()->summary()->rowValue("Zanjas"), "3 m");
}

TEST_F(EditorTest, CompleteEntriesOpenClosedAndCrossingsHaveNoLocation)
{
    DailyReport draft = stored("Fibra", DateTime::local(2026, 3, 3));
    // Only the first crossing has metres. Complete entries load closed and pending ones load open.
    Dig done = Dig::newCrossing(newUuid());
    done.meters = 4;
    Dig pending = Dig::newCrossing(newUuid());
    draft.crossings = {done, pending};
    saveDraft(draft);
    FullReportPage *p = open();

    const QList<EntryCard *> cards = section("03")->cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->title(), "Cruce 1");
    EXPECT_FALSE(cards[0]->isOpen());
    EXPECT_EQ(cards[1]->title(), "Cruce 2");
    EXPECT_TRUE(cards[1]->isOpen());
    // Crossing cards have a surface choice but no location choice.
    EXPECT_EQ(field<QComboBox>(cards[1], "Ubicación"), nullptr);
    EXPECT_NE(field<QComboBox>(cards[1], "Superficie"), nullptr);
    // The summary label carries the crossing count in brackets. The total is only the 4 m of the
    // complete crossing.
    EXPECT_EQ(p->form()->summary()->rowValue("Cruces (2)"), "4 m");
}

TEST_F(EditorTest, NumberFieldsKeepWhatIsTypedAndStoreTheNumber)
{
    FullReportPage *p = open();
    EntryCard *card = addEntry("02");
    QLineEdit *metres = field(card, "Metros realizados");

    struct Step {
        const char *typed; // appended to the field
        const char *shown;
        double stored;
    };
    // Each keystroke stores a number, and none rewrites the text under the fingers.
    for (const Step &s : {Step{"1", "1", 1}, Step{"2", "12", 12}, Step{",", "12,", 12}, Step{"5", "12,5", 12.5},
                          Step{"0", "12,50", 12.5}}) {
        SCOPED_TRACE(s.shown);
        type(metres, s.typed);
        EXPECT_EQ(metres->text(), s.shown);
        EXPECT_EQ(p->currentReport().trenches.first().meters, s.stored);
    }
    // Waits for the stored draft, since edits reach storage later than currentReport.
    ASSERT_TRUE(waitUntil([&] { return storedDraft() && storedDraft()->trenches.value(0).meters == 12.5; }));

    clear(metres);
    // Text that is not a number stays in the field and stores 0.
    type(metres, "abc");
    EXPECT_EQ(metres->text(), "abc");
    EXPECT_EQ(p->currentReport().trenches.first().meters, 0);

    // Rebuilt for a report, a stored 0 is an empty field and 2.25 is shown through fmt.
    DailyReport reopened = p->currentReport();
    reopened.trenches.append(Dig::newTrench(newUuid()));
    reopened.trenches[1].meters = 2.25;
    p->setCurrentReport(reopened);
    const QList<EntryCard *> cards = section("02")->cards();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(field(cards[0], "Metros realizados")->text(), "");
    EXPECT_EQ(field(cards[1], "Metros realizados")->text(), "2.3");
}

TEST_F(EditorTest, DeletingAnEntryKeepsEachCardWithItsOwnEntry)
{
    FullReportPage *p = open();
    addEntry("02");
    EntryCard *second = addEntry("02");
    type(field(second, "Metros realizados"), "7");

    // Deletes the first of two trench cards. The second card widget survives, is renumbered to
    // Tramo 1 and keeps its typed "7".
    click(section("02")->cards().first()->findChild<QToolButton *>("deleteEntry"));
    const QList<EntryCard *> cards = section("02")->cards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0], second);
    EXPECT_EQ(cards[0]->title(), "Tramo 1");
    EXPECT_EQ(field(cards[0], "Metros realizados")->text(), "7");

    // Typing "5" after the kept "7" stores 75. This proves the surviving card still edits the
    // surviving entry.
    type(field(cards[0], "Metros realizados"), "5");
    ASSERT_EQ(p->currentReport().trenches.size(), 1);
    EXPECT_EQ(p->currentReport().trenches[0].meters, 75);
}

TEST_F(EditorTest, SwitchingBreakingOffClearsWhatDependsOnIt)
{
    DailyReport draft = stored("Fibra", DateTime::local(2026, 3, 3));
    Dig dig = Dig::newTrench(newUuid());
    dig.meters = 10;
    dig.breaking = true;
    dig.breakingMeters = 4;
    dig.restored = true;
    dig.restoredMeters = 3;
    draft.trenches = {dig};
    saveDraft(draft);
    FullReportPage *p = open();
    EntryCard *card = section("02")->cards().first();
    // A complete trench loads closed. It is opened so the isVisible checks below can see its
    // fields.
    EXPECT_FALSE(card->isOpen()); // complete
    card->setOpen(true);
    QLineEdit *breakingMetres = field(card, "Metros de picado");
    EXPECT_EQ(breakingMetres->text(), "4");
    EXPECT_TRUE(field(card, "Metros repuestos")->isVisible());

    // Turning breaking off clears breaking metres, the restored flag and the restored metres, and
    // hides every field that depends on them.
    click(field<SwitchButton>(card, "Picado de hormigón"));
    const Dig &cleared = p->currentReport().trenches.first();
    EXPECT_FALSE(cleared.breaking);
    EXPECT_EQ(cleared.breakingMeters, 0);
    EXPECT_FALSE(cleared.restored);
    EXPECT_EQ(cleared.restoredMeters, 0);
    EXPECT_FALSE(breakingMetres->isVisible());
    EXPECT_FALSE(field<SwitchButton>(card, "¿Se ha realizado reposición?")->isVisible());
    EXPECT_FALSE(field(card, "Metros repuestos")->isVisible());

    // Back on, the cleared values show as cleared.
    click(field<SwitchButton>(card, "Picado de hormigón"));
    EXPECT_TRUE(breakingMetres->isVisible());
    EXPECT_EQ(breakingMetres->text(), "");
    EXPECT_FALSE(field<SwitchButton>(card, "¿Se ha realizado reposición?")->isChecked());

    // Restoration off clears only its metres.
    click(field<SwitchButton>(card, "¿Se ha realizado reposición?"));
    type(field(card, "Metros repuestos"), "2");
    click(field<SwitchButton>(card, "¿Se ha realizado reposición?"));
    EXPECT_EQ(p->currentReport().trenches.first().restoredMeters, 0);
    EXPECT_TRUE(p->currentReport().trenches.first().breaking);
}

TEST_F(EditorTest, OverwidthOffClearsItsMetres)
{
    FullReportPage *p = open();
    EntryCard *card = addEntry("05");
    EXPECT_EQ(card->title(), "Asfalto reposición 1");
    EXPECT_FALSE(field(card, "Metros de sobreancho")->isVisible());
    click(field<SwitchButton>(card, "Sobreancho"));
    // "1,5" stores 1.5. Switching overwidth off again then stores 0.
    type(field(card, "Metros de sobreancho"), "1,5");
    EXPECT_EQ(p->currentReport().asphaltRestorations.first().overwidthMeters, 1.5);
    click(field<SwitchButton>(card, "Sobreancho"));
    EXPECT_EQ(p->currentReport().asphaltRestorations.first().overwidthMeters, 0);
}

TEST_F(EditorTest, ExistingBallAnswerCanBeClearedAndIsEmptiedByThePerformedSwitch)
{
    FullReportPage *p = open();
    EntryCard *card = addEntry("04");
    auto reason = [&] { return p->currentReport().connections.first().noConnectionReason; };
    auto *performed = field<SwitchButton>(card, "¿Se realizó acometida?");
    // A new connection starts with the performed switch on and its performed part shown.
    EXPECT_TRUE(performed->isChecked());
    EXPECT_TRUE(card->findChild<QWidget *>("performedPart")->isVisible());

    // Switching performed off shows the existing-ball question with no segment chosen.
    click(performed);
    auto *ball = field<SegmentedButton>(card, "¿Bola existente?");
    ASSERT_TRUE(ball->isVisible());
    EXPECT_EQ(ball->selectedIndex(), -1);
    click(segment(ball, "Sí"));
    EXPECT_EQ(reason(), "Sí");
    click(segment(ball, "Sí")); // the chosen one again clears it
    EXPECT_EQ(reason(), "");
    click(segment(ball, "No"));
    EXPECT_EQ(reason(), "No");

    click(performed); // on: the answer goes
    EXPECT_EQ(reason(), "");
    click(performed); // and off again it starts empty
    EXPECT_EQ(reason(), "");
    EXPECT_EQ(ball->selectedIndex(), -1);
    // The observation field is still offered while performed is off.
    EXPECT_NE(field<QPlainTextEdit>(card, "Observación"), nullptr);
}

TEST_F(EditorTest, ConnectionSegmentsAddUpToTheConnectionTotal)
{
    FullReportPage *p = open();
    EntryCard *card = addEntry("04");
    type(field(card, "Cliente o referencia"), "Bar Central");
    type(field(card, "Dirección"), "Calle Mayor 3");
    // Client and address alone leave the connection pending; it needs at least one segment with
    // metres.
    EXPECT_EQ(card->statusText(), "○ Pendiente"); // no segment yet
    click(card->findChild<QPushButton *>("addSegment"));
    click(card->findChild<QPushButton *>("addSegment"));
    QList<QFrame *> segments;
    for (const ConnectionSegment &s : p->currentReport().connections.first().segments)
        segments.append(card->findChild<QFrame *>("segment-" + s.id));
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[1]->findChild<QLabel *>("segmentTitle")->text(), "Subtramo 2");
    // A dot is accepted as the separator too. 2.5 + 4 gives the 6.5 m total, and the connection
    // turns complete.
    type(field(segments[0], "Metros"), "2.5");
    type(field(segments[1], "Metros"), "4");
    EXPECT_EQ(card->findChild<QLabel *>("connectionTotal")->text(), "Total acometida: 6.5 m");
    EXPECT_EQ(card->statusText(), "✓ Completo");

    // Removing the first segment leaves only the 4 m one, and the total follows.
    click(segments[0]->findChild<QToolButton *>("removeSegment"));
    ASSERT_EQ(p->currentReport().connections.first().segments.size(), 1);
    EXPECT_EQ(p->currentReport().connections.first().segments.first().meters, 4);
    EXPECT_EQ(card->findChild<QLabel *>("connectionTotal")->text(), "Total acometida: 4 m");
}

TEST_F(EditorTest, DayTypeSetsWorkersAndHidesTheWorkSections)
{
    FullReportPage *p = open();
    addEntry("02");
    auto *dayType = p->form()->daySection()->findChild<SegmentedButton *>("dayType");

    // Rain stores zero workers and hides the work sections but keeps their entries. The summary
    // light becomes Negro.
    click(segment(dayType, "Lluvia"));
    EXPECT_EQ(p->currentReport().dayType, WorkdayType::rain);
    EXPECT_EQ(p->currentReport().workers, 0);
    EXPECT_FALSE(p->form()->workSections()->isVisible());
    EXPECT_TRUE(field(p->form()->daySection(), "Observaciones")->isVisible());
    EXPECT_EQ(p->currentReport().trenches.size(), 1); // kept, only hidden
    EXPECT_EQ(p->form()->summary()->lightText(), "Semáforo diario Negro");

    // Back to a work day, workers become 1 and the kept trench card shows again.
    click(segment(dayType, "Trabajo"));
    EXPECT_EQ(p->currentReport().dayType, WorkdayType::normal);
    EXPECT_EQ(p->currentReport().workers, 1);
    EXPECT_TRUE(p->form()->workSections()->isVisible());
    EXPECT_EQ(section("02")->cards().size(), 1);
}

TEST_F(EditorTest, WorkersStayBetweenOneAndNinetyNineOnMinus)
{
    FullReportPage *p = open();
    QWidget *day = p->form()->daySection();
    auto *plus = day->findChild<QToolButton *>("workersPlus");
    auto *minus = day->findChild<QToolButton *>("workersMinus");
    // Plus goes past 99 up to 150, while one press of minus from 150 stores 99.
    while (p->currentReport().workers < 150)
        click(plus);
    EXPECT_EQ(day->findChild<QLabel *>("workersValue")->text(), "150");
    click(minus);
    EXPECT_EQ(p->currentReport().workers, 99);

    DailyReport one = p->currentReport();
    one.workers = 1;
    p->setCurrentReport(one);
    // The minus button is looked up again after setCurrentReport. At 1 worker, minus leaves the
    // count at 1.
    click(p->form()->daySection()->findChild<QToolButton *>("workersMinus"));
    EXPECT_EQ(p->currentReport().workers, 1);
}

TEST_F(EditorTest, HourlyPeopleAreWholeAndPersonHoursFollow)
{
    FullReportPage *p = open();
    EntryCard *card = addEntry("06");
    EXPECT_EQ(card->title(), "Trabajo por horas 1");
    QLineEdit *people = field(card, "Número de personas");
    // 2.5 people stores the whole number 3 while the text stays "2.5". 3 people times "2,5" hours
    // gives the 7.5 h shown on the card and in the summary.
    type(people, "2.5");
    EXPECT_EQ(p->currentReport().hourly.first().people, 3);
    EXPECT_EQ(people->text(), "2.5");
    type(field(card, "Número de horas"), "2,5");
    EXPECT_EQ(card->findChild<QLabel *>("personHours")->text(), "Horas-persona: 7.5 h");
    EXPECT_EQ(p->form()->summary()->rowValue("Horas-persona"), "7.5 h");
}

TEST_F(EditorTest, WorkDatePickerIsBoundedAndSetsTheDayAtMidnight)
{
    // The draft's work date carries a time of 17:45, but the button shows only the date.
    DailyReport draft = stored("Fibra", DateTime::local(2026, 3, 3, 17, 45));
    saveDraft(draft);
    FullReportPage *p = open();
    auto *date = p->form()->daySection()->findChild<QPushButton *>("workDate");
    EXPECT_EQ(date->text(), "03/03/2026");

    click(date);
    KitDialog *dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    auto *picker = qobject_cast<DatePicker *>(dialog->content());
    ASSERT_NE(picker, nullptr);
    // The picker is bounded from 1 January 2020 to 1 January 2035 and opens on the report's date.
    EXPECT_EQ(picker->firstDate(), QDate(2020, 1, 1));
    EXPECT_EQ(picker->lastDate(), QDate(2035, 1, 1));
    EXPECT_EQ(picker->selectedDate(), QDate(2026, 3, 3));
    picker->setSelectedDate(QDate(2026, 2, 27));
    dialog->press("OK");
    ASSERT_TRUE(waitUntil([&] { return p->currentReport().workDate.date() == QDate(2026, 2, 27); }));
    // The chosen day is stored at local midnight, so the 17:45 time is gone.
    EXPECT_EQ(p->currentReport().workDate, DateTime::local(2026, 2, 27));
    EXPECT_EQ(date->text(), "27/02/2026");

    click(date);
    dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    // Cancel leaves the work date at the value chosen before.
    dialog->press("Cancel");
    ASSERT_TRUE(waitUntil([] { return DialogHost::current() == nullptr; }));
    EXPECT_EQ(p->currentReport().workDate, DateTime::local(2026, 2, 27));
}

TEST_F(EditorTest, PickedMediaAreCopiedUnderNewNamesWithLowerCaseExtensions)
{
    // The source files have upper-case or mixed-case extensions and are written outside the
    // report's media folder.
    QDir().mkpath(appRoot->path() + "/camera");
    const QString photo = appRoot->path() + "/camera/IMG.JPG";
    const QString video = appRoot->path() + "/camera/clip.MP4";
    for (const QString &path : {photo, video}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bytes of " + path.toUtf8());
    }
    FullReportPage *p = open();
    auto *add = p->form()->otherWork()->findChild<QPushButton *>("addMedia");
    const QString folder = QDir::fromNativeSeparators(ReportMediaFolder::folderFor(p->currentReport().id));
    EXPECT_EQ(folder, QDir(AppFolders::documents()).filePath("report_media/" + p->currentReport().id));
    // Copy names must be a lower-case version 4 UUID followed by a lower-case jpg or mp4
    // extension.
    const QRegularExpression copyName(
        "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.(jpg|mp4)$");

    struct Case {
        const char *name;
        const char *choice; // nullptr: the sheet is closed
        std::function<void()> answer;
        int added;
    };
    // Photos and video add one copy each. An empty image answer or a dismissed sheet adds nothing.
    const Case cases[] = {
        {"photos", "Seleccionar fotos", [&] { shell->queueImages({photo}); }, 1},
        {"video", "Seleccionar vídeo", [&] { shell->queueVideo(video); }, 1},
        {"cancelled picker", "Seleccionar fotos", [&] { shell->queueImages({}); }, 0},
        {"closed sheet", nullptr, [] {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = p->currentReport().media.size();
        // The answer is queued before the click, so the shell has it ready when the chosen picker
        // asks.
        c.answer();
        click(add);
        ASSERT_TRUE(waitUntil([] { return BottomSheet::current() != nullptr; }));
        if (c.choice)
            ASSERT_TRUE(BottomSheet::current()->press(QString::fromUtf8(c.choice)));
        else
            ASSERT_TRUE(BottomSheet::current()->dismiss());
        if (c.added)
            ASSERT_TRUE(waitUntil([&] { return p->currentReport().media.size() == before + c.added; }));
        else
            QTest::qWait(50);
        ASSERT_EQ(p->currentReport().media.size(), before + c.added);
        if (c.added) {
            const QString copy = QDir::fromNativeSeparators(p->currentReport().media.last());
            EXPECT_EQ(QFileInfo(copy).absolutePath(), folder);
            EXPECT_TRUE(copyName.match(QFileInfo(copy).fileName()).hasMatch()) << copy.toStdString();
            EXPECT_TRUE(QFile::exists(copy));
        }
    }
    EXPECT_TRUE(QFile::exists(photo)); // the picked files stay where they are
    // The first copy comes from the photo case and the second from the video case. The cancelled
    // cases added nothing in between.
    EXPECT_TRUE(p->currentReport().media[0].endsWith(".jpg"));
    EXPECT_TRUE(p->currentReport().media[1].endsWith(".mp4"));

    // One line per file; removing a line leaves the copy on disk.
    auto rows = p->form()->otherWork()->findChildren<QLabel *>("mediaName");
    ASSERT_EQ(rows.size(), 2);
    // Each media line shows fileNameOf the stored path.
    EXPECT_EQ(rows[0]->text(), ReportMediaFolder::fileNameOf(p->currentReport().media[0]));
    const QString removed = p->currentReport().media[0];
    click(rows[0]->parentWidget()->findChild<QToolButton *>("removeMedia"));
    ASSERT_EQ(p->currentReport().media.size(), 1);
    EXPECT_TRUE(QFile::exists(removed));
    EXPECT_EQ(shell->unusedAnswers(), 0);
}

TEST_F(EditorTest, IncidentEvidenceGoesIntoTheIncidentFiles)
{
    // An empty file with a non-ASCII name and an upper-case extension. Its copy must end in
    // ".png".
    const QString photo = appRoot->path() + "/daño.PNG";
    QFile f(photo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    FullReportPage *p = open();
    EntryCard *card = addEntry("08");
    EXPECT_EQ(card->title(), "Incidencia 1");
    shell->queueImages({photo});
    click(card->findChild<QPushButton *>("incidentEvidence"));
    ASSERT_TRUE(waitUntil([] { return BottomSheet::current() != nullptr; }));
    BottomSheet::current()->press("Seleccionar fotos");
    ASSERT_TRUE(waitUntil([&] { return p->currentReport().incidents.first().files.size() == 1; }));
    EXPECT_TRUE(p->currentReport().incidents.first().files.first().endsWith(".png"));
    // The evidence is stored only in the incident's files and never in the report's general media.
    EXPECT_TRUE(p->currentReport().media.isEmpty());
}

TEST_F(EditorTest, ExtensionComesFromTheFileNameOnly)
{
    struct Case {
        const char *path;
        const char *extension;
    };
    // Only the last path component counts, with either kind of separator. Dots in folder names are
    // ignored, only the last dot gives the extension, and the result is lower case.
    for (const Case &c : {Case{"/fotos/IMG.JPG", ".jpg"}, Case{"/fotos/a.tar.GZ", ".gz"}, Case{"/fotos/SIN_PUNTO", ""},
                          Case{"/fotos.2024/IMG", ""}, Case{"C:\\fotos.2024\\IMG", ""}, Case{"C:\\DCIM\\V.Mov", ".mov"}}) {
        EXPECT_EQ(ReportMediaFolder::extensionOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension)) << c.path;
    }
}

TEST_F(EditorTest, SummaryCountsTheCrewsOtherSentReportsOfTheDay)
{
    // Saves a sent report with one trench of the given metres for the given crew, day and day
    // type.
    auto sentWith = [&](const QString &crew, DateTime day, double metres, WorkdayType type = WorkdayType::normal) {
        DailyReport r = stored("Fibra", day);
        r.crewCode = crew;
        r.status = "sent";
        r.dayType = type;
        Dig d = Dig::newTrench(newUuid());
        d.meters = metres;
        r.trenches = {d};
        save(r);
    };
    sentWith("GRUPO-01", DateTime::local(2026, 3, 4, 8), 60);
    sentWith(" grupo-01 ", DateTime::local(2026, 3, 4, 12), 10); // same crew written loosely
    sentWith("GRUPO-02", DateTime::local(2026, 3, 4, 8), 500);   // another crew
    sentWith("GRUPO-01", DateTime::local(2026, 3, 5, 8), 500);   // another day

    DailyReport draft = stored("Fibra", DateTime::local(2026, 3, 4, 10));
    Dig trench = Dig::newTrench(newUuid());
    trench.meters = 50;
    trench.breaking = true;
    trench.breakingMeters = 5;
    draft.trenches = {trench};
    Dig crossing = Dig::newCrossing(newUuid());
    crossing.meters = 2.25;
    draft.crossings = {crossing};
    HourlyWork hours;
    hours.id = newUuid();
    hours.people = 2;
    hours.hours = 1.5;
    draft.hourly = {hours};
    saveDraft(draft);

    FullReportPage *p = open();
    SummaryCard *summary = p->form()->summary();
    // The summary counts both sent GRUPO-01 reports of 4 March, despite the loose spelling. The 5
    // March report and the GRUPO-02 report are left out.
    EXPECT_EQ(summary->lightText(), "Semáforo diario Verde");
    EXPECT_EQ(summary->markColor(), FullReportPage::_light("Verde"));
    // 60 + 10 from the sent reports plus 50 of trench and 2.25 of crossing gives 122.25, shown as
    // 122.3 m. The 3 reports are the two sent ones plus this draft.
    EXPECT_EQ(summary->totalText(), "Total diario 122.3 m · 3 partes de trabajo del grupo en esta fecha");
    struct Row {
        const char *label;
        const char *value;
    };
    for (const Row &r : {Row{"Zanjas", "50 m"}, Row{"Cruces (1)", "2.3 m"}, Row{"Acometidas (0)", "0 m"},
                         Row{"Picado", "5 m"}, Row{"Reposición", "0 m"}, Row{"Asfalto reposición", "0 m"},
                         Row{"Sobreancho asfalto", "0 m"}, Row{"Horas-persona", "3 h"}, Row{"Incidencias", "0"},
                         Row{"Producción de este parte", "52.3 m"}}) {
        EXPECT_EQ(summary->rowValue(QString::fromUtf8(r.label)), QString::fromUtf8(r.value)) << r.label;
    }

    // The light follows the typing.
    type(field(section("02")->cards().first(), "Metros realizados"), "0");
    // Typing "0" after the loaded "50" makes 500. The daily total becomes 60 + 10 + 500 + 2.25 =
    // 572.25, shown as 572.3 m.
    EXPECT_EQ(summary->rowValue("Zanjas"), "500 m");
    EXPECT_EQ(summary->totalText(), "Total diario 572.3 m · 3 partes de trabajo del grupo en esta fecha");
}

TEST(SummaryLight, ColoursOfTheLightWords)
{
    // _light maps a light word to a colour. A word it does not know gets the same black as Negro.
    EXPECT_EQ(FullReportPage::_light("Verde").green() > FullReportPage::_light("Verde").red(), true);
    EXPECT_NE(FullReportPage::_light("Amarillo"), FullReportPage::_light("Rojo"));
    EXPECT_EQ(FullReportPage::_light("Negro"), QColor(Qt::black));
    EXPECT_EQ(FullReportPage::_light("Morado"), QColor(Qt::black));
}

TEST_F(EditorTest, UnknownStoredChoiceShowsTheFirstAndIsKeptUntilChosen)
{
    DailyReport draft = stored("Fibra", DateTime::local(2026, 3, 3));
    Dig dig = Dig::newTrench(newUuid());
    dig.location = "Jardín"; // written by an older version
    draft.trenches = {dig};
    saveDraft(draft);
    FullReportPage *p = open();
    auto *location = field<QComboBox>(section("02")->cards().first(), "Ubicación");
    // An unknown stored location shows the first choice in the combo without being written back.
    EXPECT_EQ(location->currentText(), "Acera");

    type(field(section("02")->cards().first(), "Metros realizados"), "4"); // a redraw
    // Redrawing the card after a metres edit still keeps the unknown stored value.
    EXPECT_EQ(p->currentReport().trenches.first().location, "Jardín");

    location->setFocus();
    // The activated signal is emitted directly, as a user's pick would. Only activation writes the
    // choice, even when it is the one already shown.
    location->activated(0); // the user picks the shown choice
    EXPECT_EQ(p->currentReport().trenches.first().location, "Acera");
    location->activated(1);
    EXPECT_EQ(p->currentReport().trenches.first().location, "Calzada");
}
