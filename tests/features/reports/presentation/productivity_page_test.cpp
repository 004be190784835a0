/*
 * Checks how a shown ProductivityPage turns a list of daily reports into three cards (today, week
 * and month), a list of daily light rows and export actions. Each test pins the clock with
 * ScopedClock and builds reports with the sent and rainDay helpers. It then opens the page through
 * open and reads back the shown text with card and dailyRows. CardText holds every text of one
 * card, so a whole card compares in a single EXPECT_EQ. Export tests queue answers and failures on
 * the fixture's scripted shell, then read back the calls it recorded.
 */
#include "features/reports/presentation/productivity_page.h"

#include "common/clock.h"
#include "features/reports/domain/sample_reports.h"
#include "platform/folders.h"
#include "support/screen_fixture.h"
#include "ui/app_bar.h"
#include "ui/card.h"
#include "ui/message_bar.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

using namespace zendrel;
using namespace zendrel::test;

namespace {

// What one period card shows.
struct CardText {
    QString label;
    QString total;
    QString counts;
    QList<int> chips; // green, amber, red, black

    // The defaulted comparison covers all four fields, chip order included, so a card matches only
    // when every text and every count agree.
    bool operator==(const CardText &) const = default;
    // Lets GoogleTest print both sides of a failed card comparison on one line: label, total,
    // counts, then the four chip counts.
    friend std::ostream &operator<<(std::ostream &out, const CardText &c)
    {
        out << c.label.toStdString() << " | " << c.total.toStdString() << " | " << c.counts.toStdString() << " |";
        for (int n : c.chips)
            out << ' ' << n;
        return out;
    }
};

class ProductivityTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The export service is built on the fixture's shell before any page exists, so every page
        // made by open sends its export calls to that shell, where the tests read them back.
        services.exports = std::make_shared<ReportExportService>(shell);
    }

    ProductivityPage *open(QList<DailyReport> reports)
    {
        // page keeps the last opened page, and card and dailyRows read from it, so they are only
        // meaningful after open.
        page = show(new ProductivityPage(services, std::move(reports)));
        return page;
    }

    CardText card(const QString &name) const
    {
        // Looks the card up by object name. A missing card records a failure and returns an empty
        // CardText, so the following comparison fails too instead of the test stopping here.
        auto *c = page->findChild<Card *>(name);
        if (!c) {
            ADD_FAILURE() << "no card " << name.toStdString();
            return {};
        }
        CardText text{c->findChild<QLabel *>("periodLabel")->text(), c->findChild<QLabel *>("periodTotal")->text(),
                      c->findChild<QLabel *>("periodCounts")->text(), {}};
        // Chip counts are appended in the same green, amber, red, black order that the chips field
        // documents. QString::toInt gives 0 for text that is not a number.
        for (const char *chip : {"chipVerde", "chipAmarillo", "chipRojo", "chipNegro"})
            text.chips.append(c->findChild<QWidget *>(chip)->findChild<QLabel *>("chipCount")->text().toInt());
        return text;
    }

    QList<ListItem> dailyRows() const
    {
        // Casts the daily list's model to ListItemsModel and returns its items in display order.
        return static_cast<ListItemsModel *>(page->dailyList()->model())->items();
    }

    static DailyReport sent(const QString &id, QDate day, double metres, const QString &crew = "GRUPO-01")
    {
        return sentReport(id, day, metres, crew);
    }

    static DailyReport rainDay(const QString &id, QDate day, const QString &crew = "GRUPO-01")
    {
        // Builds on reportOn, then marks the day as rain with zero workers and status "sent".
        // Without "sent" the page would leave the report out, as the draft in the first test
        // shows.
        DailyReport r = reportOn(id, day, crew);
        r.dayType = WorkdayType::rain;
        r.workers = 0;
        r.status = "sent";
        return r;
    }

    ProductivityPage *page = nullptr;
};

const QDate kWednesday(2026, 3, 4);

TEST_F(ProductivityTest, WithoutSentReportsEveryCardIsZeroAndThereAreNoDailyRows)
{
    // The clock is set to 10:00 on the draft's own day, so only its "draft" status keeps it out of
    // the cards and rows.
    ScopedClock clock(DateTime::local(2026, 3, 4, 10));
    DailyReport draft = sent("draft", kWednesday, 150);
    draft.status = "draft";
    open({draft});
    EXPECT_EQ(page->title(), "Mi productividad");
    const QList<int> none{0, 0, 0, 0};
    const QString zero = "0 días · 0 partes · Media diaria 0 m · 0 horas-persona";
    EXPECT_EQ(card("periodToday"), (CardText{"HOY", "0 m totales", zero, none}));
    EXPECT_EQ(card("periodWeek"), (CardText{"ESTA SEMANA", "0 m totales", zero, none}));
    EXPECT_EQ(card("periodMonth"), (CardText{"ESTE MES", "0 m totales", zero, none}));
    EXPECT_TRUE(dailyRows().isEmpty());
    QStringList texts;
    for (QLabel *l : page->findChildren<QLabel *>())
        texts.append(l->text());
    EXPECT_TRUE(texts.contains("Semáforos y producción"));
    EXPECT_TRUE(texts.contains("Cada color representa un grupo y un día. Si existen varios partes, se usa la suma diaria."));
    EXPECT_TRUE(texts.contains("Semáforos diarios"));
}

TEST_F(ProductivityTest, ARainDayCountsAsADayAndInBlackButNotInTheAverage)
{
    ScopedClock clock(DateTime::local(2026, 3, 4, 10));
    DailyReport worked = sent("worked", kWednesday, 100, "GRUPO-02");
    // 3 people times 2.5 hours gives the 7.5 horas-persona expected on the today card.
    worked.hourly = {HourlyWork{.id = "h", .people = 3, .hours = 2.5}};
    open({rainDay("rain", kWednesday), worked});
    // Two crews on one day are two days; the rain day adds a day and a black light, not metres.
    EXPECT_EQ(card("periodToday"),
              (CardText{"HOY", "100 m totales", "2 días · 2 partes · Media diaria 100 m · 7.5 horas-persona", {0, 1, 0, 1}}));
    const QList<ListItem> rows = dailyRows();
    // One row for each crew and day: the rain day of GRUPO-01 and the worked day of GRUPO-02.
    ASSERT_EQ(rows.size(), 2);
    QStringList titles;
    for (const ListItem &row : rows)
        titles.append(row.title);
    EXPECT_TRUE(titles.contains("GRUPO-01 · 4/3/2026 · Negro"));
    EXPECT_TRUE(titles.contains("GRUPO-02 · 4/3/2026 · Amarillo"));
}

TEST_F(ProductivityTest, TwoCrewsWorkingOnOneDayAreTwoDays)
{
    ScopedClock clock(DateTime::local(2026, 3, 4, 10));
    // The daily average is 260 m over the two crew-days, which is 130 m. GRUPO-01 reaches 130 m on
    // its own, so both lights are green.
    open({sent("a", kWednesday, 130, "GRUPO-01"), sent("b", kWednesday, 60, "GRUPO-02"),
          sent("c", kWednesday, 70, "grupo-02 ")});
    // GRUPO-02 is one day of two reports (60 + 70 = 130 m, green) however its code was typed.
    EXPECT_EQ(card("periodToday"),
              (CardText{"HOY", "260 m totales", "2 días · 3 partes · Media diaria 130 m · 0 horas-persona", {2, 0, 0, 0}}));
}

TEST_F(ProductivityTest, PeriodsStartOnMondayAndOnTheFirstOfTheMonthWithNoUpperBound)
{
    struct Case {
        const char *name;
        QDate today;
        const char *sameAsToday; // the card that shows the same figures as "HOY"
    };
    // 2 March 2026 is a Monday and 1 March a Sunday.
    for (const Case &c : {Case{"Monday", QDate(2026, 3, 2), "periodWeek"}, Case{"first of the month", QDate(2026, 3, 1), "periodMonth"}}) {
        SCOPED_TRACE(c.name);
        // Sets the clock to 09:00 on the case's date: the local start of that day plus 9 × 3600 ×
        // 1,000,000 microseconds.
        ScopedClock clock(DateTime::fromLocalDate(c.today).addMicroseconds(9LL * 3600 * 1000000));
        // The reports fall on Friday 27 February, Sunday 1 March, Monday 2 March and the day after
        // today. The last one shows that periods have no upper bound.
        open({sent("before", QDate(2026, 2, 27), 50), sent("sunday", QDate(2026, 3, 1), 90),
              sent("monday", QDate(2026, 3, 2), 130), sent("tomorrow", c.today.addDays(1), 10)});
        CardText today = card("periodToday");
        CardText same = card(c.sameAsToday);
        // Only total, counts and chips are compared, because each card has its own label.
        EXPECT_EQ(same.total, today.total);
        EXPECT_EQ(same.counts, today.counts);
        EXPECT_EQ(same.chips, today.chips);
    }
    // On the Monday: today and tomorrow; the month adds Sunday; the week starts on the Monday.
    ScopedClock monday(DateTime::local(2026, 3, 2, 9));
    // periodStarts depends only on the date it is given. Wednesday 4 and Sunday 8 March both map
    // back to Monday 2 March, and 4 March maps to the 1st of the month.
    EXPECT_EQ(ProductivityPage::periodStarts(QDate(2026, 3, 4)).week, QDate(2026, 3, 2));
    EXPECT_EQ(ProductivityPage::periodStarts(QDate(2026, 3, 8)).week, QDate(2026, 3, 2)) << "Sunday";
    EXPECT_EQ(ProductivityPage::periodStarts(QDate(2026, 3, 4)).month, QDate(2026, 3, 1));
    open({sent("before", QDate(2026, 2, 27), 50), sent("sunday", QDate(2026, 3, 1), 90),
          sent("monday", QDate(2026, 3, 2), 130), sent("tomorrow", QDate(2026, 3, 3), 10)});
    // 140 m is Monday's 130 plus tomorrow's 10. The month's 230 also includes Sunday's 90. The 27
    // February report counts in neither.
    EXPECT_EQ(card("periodToday").total, "140 m totales");
    EXPECT_EQ(card("periodMonth").total, "230 m totales");
}

TEST_F(ProductivityTest, DailyRowsLatestFirstWithProjectsAndDpsOfTheDay)
{
    ScopedClock clock(DateTime::local(2026, 3, 4, 10));
    DailyReport first = sent("a", QDate(2026, 3, 3), 60.25);
    first.dp = "DP-1";
    DailyReport second = sent("b", QDate(2026, 3, 3), 40);
    second.dp = "DP-2";
    DailyReport earlier = sent("c", QDate(2026, 2, 9), 130);
    earlier.project = "Ramal Sur";
    earlier.dp = "";
    // The reports are passed out of date order, so the newest-first order must come from the page
    // itself.
    open({first, earlier, second});
    const QList<ListItem> rows = dailyRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].title, "GRUPO-01 · 3/3/2026 · Amarillo");
    // Both 3 March reports make one row: 60.25 + 40 = 100.25, shown as 100.3 m and amber, and an
    // average of 50.125 m, shown as 50.1 m. The dps are listed in report order.
    EXPECT_EQ(rows[0].subtitle,
              "2 partes · Proyecto Norte · DP-1, DP-2\nTotal usado para el color 100.3 m · Media por parte 50.1 m");
    EXPECT_EQ(rows[0].trailing, "100.3 m");
    EXPECT_EQ(rows[0].markColor, AppTheme::light().lightAmber);
    EXPECT_EQ(rows[1].title, "GRUPO-01 · 9/2/2026 · Verde");
    // The earlier report has an empty dp, so its subtitle shows only the project.
    EXPECT_EQ(rows[1].subtitle, "1 partes · Ramal Sur\nTotal usado para el color 130 m · Media por parte 130 m");
    EXPECT_EQ(rows[1].markColor, AppTheme::light().lightGreen);
    EXPECT_EQ(page->dailyList()->height(), page->dailyList()->heightForRows(2)) << "the page scrolls, not the list";
}

TEST_F(ProductivityTest, ExportsTakeEveryReportGivenAndShowTheirFailures)
{
    ScopedClock clock(DateTime::local(2026, 3, 4, 10));
    DailyReport draft = sent("draft", kWednesday, 10);
    draft.status = "draft";
    open({sent("a", kWednesday, 100), draft});
    const QString temp = AppFolders::temporary();

    // The queued path is the shell's answer to the share call. The test checks the file the page
    // passed in, which is the fixed name in the temporary folder.
    shell->queueShare(QString("/elegido/informe.xlsx"));
    click(page->appBar()->button("exportExcel"));
    ASSERT_TRUE(waitUntil([&] { return shell->count(ScriptedShell::Operation::ShareFile) == 1; }));
    EXPECT_EQ(shell->calls().back().arguments.first(), temp + "/zendrel-informe.xlsx");

    // The queued failure makes PrintPdf fail with this text, and the page shows it after its own
    // prefix in the message bar.
    shell->queueFailure(ScriptedShell::Operation::PrintPdf, "no hay impresora");
    click(page->appBar()->button("printPdf"));
    ASSERT_TRUE(waitUntil([&] { return MessageBar::currentText(page) == "No se pudo imprimir el PDF: no hay impresora"; }))
        << MessageBar::currentText(page).toStdString();
    EXPECT_EQ(shell->calls().back().arguments.first(), temp + "/zendrel-informe.pdf");
    // Waited for because the print runs asynchronously: the action is re-enabled only once the
    // failure has been handled.
    EXPECT_TRUE(waitUntil([&] { return page->appBar()->action("printPdf")->isEnabled(); })) << "available again";
    // Zero unused answers means each queued share and failure was used by exactly the call it was
    // meant for.
    EXPECT_EQ(shell->unusedAnswers(), 0);
}

} // namespace
