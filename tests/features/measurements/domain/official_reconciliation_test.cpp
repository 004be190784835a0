/*
 * Checks OfficialReconciliation on small hand-built data: the provisional quantity a daily report
 * yields per category, the proportional split of an official line over candidate reports with
 * two-decimal shares, the lines that split produces, and the comparison of daily and official
 * reports under period, status, project, DP and crew filters. Helpers build official lines, sent
 * normal-day reports with a given trench length, and validated official reports for one project
 * and DP; tests then change single fields to make a report fall out.
 */
#include "features/measurements/domain/official_reconciliation.h"

#include "features/reports/domain/sample_reports.h"

#include <gtest/gtest.h>

using namespace zendrel;

namespace {

const QDate kMarch2(2026, 3, 2);

OfficialLine line(const QString &category, const QString &unit, double quantity, const QString &dailyReportId = {})
{
    OfficialLine l;
    // The id comes from the category, so two lines of one category in the same report share an id.
    l.id = QStringLiteral("line-") + category;
    l.category = category;
    l.description = QStringLiteral("Partida");
    l.surface = QStringLiteral("Asfalto");
    l.zone = QStringLiteral("Centro");
    l.unit = unit;
    l.quantity = quantity;
    l.dailyReportId = dailyReportId;
    return l;
}

// A sent normal-day report that declared `trenchMeters` of trench.
DailyReport declared(const QString &id, double trenchMeters, const QString &crew = QStringLiteral("GRUPO-01"),
                     QDate day = kMarch2)
{
    return test::sentReport(id, day, trenchMeters, crew);
}

OfficialReport validated(const QString &id, QDate from, QDate to, QList<OfficialLine> lines)
{
    OfficialReport o;
    o.id = id;
    o.project = QStringLiteral("Proyecto Norte");
    o.dp = QStringLiteral("DP-12");
    o.from = DateTime::fromLocalDate(from);
    o.to = DateTime::fromLocalDate(to);
    // Validated by default; tests set another status to see a report dropped.
    o.status = QStringLiteral("validated");
    o.lines = std::move(lines);
    return o;
}

QList<double> shares(const QList<OfficialAllocation> &allocations)
{
    QList<double> out;
    for (const OfficialAllocation &a : allocations)
        out.append(a.quantity);
    return out;
}

} // namespace

TEST(Reconciliation, ProvisionalQuantityByCategory)
{
    DailyReport r = test::reportOn("r", kMarch2);
    r.trenches = {test::trench("t", 10, 4, 3)};
    r.crossings = {test::crossing("c", 2)};
    r.connections = {test::connection("a", 6), test::connection("b", 50, false)};
    r.asphaltRestorations = {AsphaltRestoration{"x", "Acera", "Fino", 1.5, true, 9}};
    r.hourly = {HourlyWork{"h", 2, 1.25, "d"}};
    r.incidents = {Incident{.id = "i1"}, Incident{.id = "i2"}};
    // Each category reads its own part of the report: the trench's three numbers give Zanja 10,
    // Picado 4 and Reposición 3, only the connection not marked false counts (6, not 56), hourly
    // work is 2 × 1.25 = 2.5, incidents are counted (2), and an unknown or lower-case category
    // gives 0.
    const std::pair<const char *, double> cases[] = {
        {"Zanja", 10}, {"Cruce", 2}, {"Acometida", 6}, {"Picado", 4}, {"Reposición", 3},
        {"Asfalto reposición", 1.5}, {"Trabajo por horas", 2.5}, {"Incidencia", 2}, {"Otro", 0}, {"zanja", 0},
    };
    for (const auto &[category, expected] : cases)
        EXPECT_DOUBLE_EQ(OfficialReconciliation::provisionalForCategory(r, QString::fromUtf8(category)), expected)
            << category;
}

TEST(Reconciliation, ProportionalShares)
{
    struct Case {
        double quantity;
        QList<double> weights;
        QList<double> expected;
    };
    // The last allocation takes the remainder so shares add up to the line: 100 over three equal
    // weights is 33.33, 33.33 and 100 − 66.66 = 33.34, and 2 over three is 0.67, 0.67, 0.66. A
    // zero-weight report gets no share ({2, 0, 3} gives 4 and 6), and a quantity of zero or below,
    // all-zero weights or no candidates give no allocation.
    const Case cases[] = {
        {100, {5, 5, 5}, {33.33, 33.33, 33.34}},
        {1, {7, 7, 7}, {0.33, 0.33, 0.34}},
        {0.05, {1, 1}, {0.03, 0.02}},
        {10, {2, 0, 3}, {4, 6}},
        {10, {1}, {10}},
        {2, {1, 1, 1}, {0.67, 0.67, 0.66}},
        {0, {1, 1}, {}},
        {-5, {1, 1}, {}},
        {10, {0, 0}, {}},
        {10, {}, {}},
    };
    for (const Case &c : cases) {
        QList<DailyReport> candidates;
        for (double w : c.weights)
            candidates.append(declared(QStringLiteral("r%1").arg(candidates.size()), w));
        const QList<OfficialAllocation> allocations =
            OfficialReconciliation::allocationPreview(line("Zanja", "m", c.quantity), candidates);
        ASSERT_EQ(allocations.size(), c.expected.size()) << c.quantity;
        for (qsizetype i = 0; i < allocations.size(); ++i) {
            // Exact equality: the shares must come out already rounded to the doubles the literals
            // denote.
            EXPECT_EQ(allocations[i].quantity, c.expected[i]) << c.quantity << " share " << i;
            EXPECT_GT(allocations[i].report.trenchMeters(), 0);
        }
    }
}

TEST(Reconciliation, OnlySentNormalDaysWithAnEstimateShare)
{
    DailyReport rain = declared("rain", 10);
    rain.dayType = WorkdayType::rain;
    DailyReport holiday = declared("holiday", 10);
    holiday.dayType = WorkdayType::holiday;
    DailyReport draft = declared("draft", 10);
    draft.status = "draft";
    const QList<DailyReport> candidates{rain, declared("a", 10), holiday, draft, declared("b", 30)};
    // Rain, holiday and draft reports are skipped; 8 m over a's 10 and b's 30 gives 2 and 6, in
    // candidate order.
    const QList<OfficialAllocation> allocations =
        OfficialReconciliation::allocationPreview(line("Zanja", "m", 8), candidates);
    ASSERT_EQ(allocations.size(), 2);
    EXPECT_EQ(allocations[0].report.id, "a");
    EXPECT_EQ(allocations[1].report.id, "b");
    EXPECT_EQ(shares(allocations), QList<double>({2, 6}));

    // A category with no provisional estimate gives no allocation at all.
    EXPECT_TRUE(OfficialReconciliation::allocationPreview(line("Otro", "ud", 8), candidates).isEmpty());
}

TEST(Reconciliation, DistributedLinesReplaceTheOriginal)
{
    int next = 0;
    // The id source counts its draws, which lets the test see ids taken in order and none taken
    // when nothing is distributed.
    auto ids = [&next] { return QStringLiteral("uuid-%1").arg(++next); };
    OfficialLine original = line("Zanja", "m", 100);
    original.people = 4;
    original.hours = 2;
    const QList<OfficialLine> lines = OfficialReconciliation::distributeLine(
        ids, original, {declared("a", 1), declared("b", 1), declared("c", 1)});
    ASSERT_EQ(lines.size(), 3);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].id, QStringLiteral("uuid-%1").arg(i + 1));
        EXPECT_EQ(lines[i].category, "Zanja");
        EXPECT_EQ(lines[i].description, "Partida");
        EXPECT_EQ(lines[i].surface, "Asfalto");
        EXPECT_EQ(lines[i].unit, "m");
        // Each split line keeps category, description, surface and unit, but gets a fixed zone and
        // zero people and hours.
        EXPECT_EQ(lines[i].zone, "Distribución proporcional");
        EXPECT_EQ(lines[i].people, 0);
        EXPECT_EQ(lines[i].hours, 0);
    }
    EXPECT_EQ(lines[2].dailyReportId, "c");
    // The third line, linked to c, carries the remainder share 33.34, as in the proportional
    // cases.
    EXPECT_EQ(lines[2].quantity, 33.34);
    EXPECT_TRUE(OfficialReconciliation::distributeLine(ids, line("Otro", "ud", 5), {declared("a", 1)}).isEmpty());
    EXPECT_EQ(next, 3) << "no id is drawn for an empty distribution";
}

TEST(Comparison, PeriodOverlapSelectsOfficialReports)
{
    const QList<DailyReport> daily{declared("r", 10, "GRUPO-01", QDate(2026, 3, 5))};
    const QList<OfficialReport> official{
        validated("o", QDate(2026, 3, 1), QDate(2026, 3, 10), {line("Zanja", "m", 9, "r")})};
    struct Case {
        std::optional<QDate> start;
        std::optional<QDate> end;
        int selected;
    };
    // The official report covers 1–10 March and both bounds are inclusive: a start of 10 March or
    // an end of 1 March still overlaps, while 11 March or 28 February does not.
    const Case cases[] = {
        {QDate(2026, 3, 10), std::nullopt, 1},
        {std::nullopt, QDate(2026, 3, 1), 1},
        {QDate(2026, 3, 11), std::nullopt, 0},
        {std::nullopt, QDate(2026, 2, 28), 0},
        {QDate(2026, 2, 1), QDate(2026, 4, 1), 1},
        {std::nullopt, std::nullopt, 1},
    };
    for (const Case &c : cases) {
        const OfficialComparisonResult result =
            OfficialReconciliation::compare("Todos", "Todos", "Todos", c.start, c.end, daily, official);
        EXPECT_EQ(result.officialReportCount, c.selected)
            << (c.start ? c.start->toString(Qt::ISODate).toStdString() : "-") << " "
            << (c.end ? c.end->toString(Qt::ISODate).toStdString() : "-");
    }
    // Selected for a filter from 10 March on, but its daily report of 5 March is outside it.
    const OfficialComparisonResult late =
        OfficialReconciliation::compare("Todos", "Todos", "Todos", QDate(2026, 3, 10), std::nullopt, daily, official);
    // The date filter then drops the daily report, so nothing is counted and no row is built.
    EXPECT_EQ(late.dailyReportCount, 0);
    EXPECT_TRUE(late.rows.isEmpty());
}

TEST(Comparison, FiltersOnStatusProjectDpAndCrew)
{
    const QList<DailyReport> daily{declared("a", 10, "GRUPO-01"), declared("b", 20, "GRUPO-02"),
                                   declared("c", 5, "grupo-01")};
    OfficialReport pending = validated("p", kMarch2, kMarch2, {line("Zanja", "m", 1, "a")});
    pending.status = "pending";
    OfficialReport otherDp = validated("x", kMarch2, kMarch2, {line("Zanja", "m", 1, "a")});
    otherDp.dp = "DP-13";
    const OfficialReport mixed =
        validated("m", kMarch2, kMarch2, {line("Zanja", "m", 11, "a"), line("Zanja", "m", 19, "b"), line("Zanja", "m", 6, "c")});
    const OfficialReport onlyTwo = validated("t", kMarch2, kMarch2, {line("Zanja", "m", 3, "b")});
    const QList<OfficialReport> official{pending, otherDp, mixed, onlyTwo};

    // DP-12 drops otherDp and the pending status drops p, leaving mixed and onlyTwo; Zanja sums to
    // 10 + 20 + 5 = 35 declared against 11 + 19 + 6 + 3 = 39 official.
    const OfficialComparisonResult all = OfficialReconciliation::compare("Todos", "Todos", "DP-12", {}, {}, daily, official);
    EXPECT_EQ(all.officialReportCount, 2);
    EXPECT_EQ(all.dailyReportCount, 3);
    ASSERT_EQ(all.rows.size(), 1);
    EXPECT_EQ(all.rows[0], (OfficialComparisonRow{"Zanja", "m", 35, 39}));

    // The crew filter is exact: "grupo-01" is another crew here, and "t" links no GRUPO-01 report.
    const OfficialComparisonResult one = OfficialReconciliation::compare("GRUPO-01", "Todos", "Todos", {}, {}, daily, official);
    EXPECT_EQ(one.officialReportCount, 2); // otherDp and mixed
    EXPECT_EQ(one.dailyReportCount, 1);
    // Only lines linked to a count: 1 from otherDp plus 11 from mixed is 12 against a's 10.
    EXPECT_EQ(one.rows[0], (OfficialComparisonRow{"Zanja", "m", 10, 12}));

    EXPECT_EQ(OfficialReconciliation::compare("Todos", "Otro proyecto", "Todos", {}, {}, daily, official).officialReportCount, 0);
}

TEST(Comparison, UnlinkedLinesAndReportsCountedOnce)
{
    DailyReport a = declared("a", 10, "GRUPO-01");
    a.incidents = {Incident{.id = "i"}};
    const DailyReport elsewhere = declared("b", 10, "GRUPO-02");
    const QList<DailyReport> daily{declared("a", 99), a, elsewhere}; // the later "a" replaces the earlier
    const QList<OfficialReport> official{
        validated("o1", kMarch2, kMarch2, {line("Zanja", "m", 4, "a"), line("Zanja", "m", 4, "gone"), line("Otro", "ud", 0, "")}),
        validated("o2", kMarch2, kMarch2, {line("Zanja", "m", 5, "a"), line("Cruce", "m", 1, "b")}),
    };
    // Lines to "gone", which matches no daily report, and to no report at all are unlinked (2);
    // the Cruce line to b falls out with the crew filter. Zanja has 4 + 5 = 9 official, while a's
    // 10 is declared once although two official reports link it.
    const OfficialComparisonResult r = OfficialReconciliation::compare("GRUPO-01", "Todos", "Todos", {}, {}, daily, official);
    EXPECT_EQ(r.officialReportCount, 2);
    EXPECT_EQ(r.unlinkedLineCount, 2) << "unlinked whatever the crew filter would have said";
    EXPECT_EQ(r.dailyReportCount, 1);
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0], (OfficialComparisonRow{"Incidencia", "ud", 1, 0}));
    EXPECT_EQ(r.rows[1], (OfficialComparisonRow{"Zanja", "m", 10, 9})) << "provisional counted once";
}

TEST(Comparison, RowsByKeyInCharacterCodeOrder)
{
    DailyReport a = declared("a", 10);
    a.hourly = {HourlyWork{"h", 2, 3, "x"}};
    OfficialLine hours = line("Trabajo por horas", "h", 0, "a");
    hours.people = 2;
    hours.hours = 4;
    const QList<OfficialReport> official{validated("o", kMarch2, kMarch2, {
        line("Zanja", "h", 6, "a"),
        line("Zanja", "m", 8, "a"),
        line("Otro", "ud", 0, "a"),
        line("otro", "ud", 1, "a"),
        line("Óxido", "kg", 2, "a"),
        line("Acometida", "m", 3, "a"),
        hours,
    })};
    // Rows sort by raw character code: upper case before lower case, and Ó after both.
    const OfficialComparisonResult r = OfficialReconciliation::compare("Todos", "Todos", "Todos", {}, {}, {a}, official);
    QStringList keys;
    for (const OfficialComparisonRow &row : r.rows)
        keys.append(row.category + "|" + row.unit);
    EXPECT_EQ(keys, QStringList({"Acometida|m", "Otro|ud", "Trabajo por horas|h-persona", "Zanja|h", "Zanja|m",
                                 "otro|ud", "Óxido|kg"}));
    EXPECT_EQ(r.rows[1], (OfficialComparisonRow{"Otro", "ud", 0, 0}));
    EXPECT_FALSE(r.rows[1].differencePercent().has_value());
    // Hourly work is compared in h-persona: 2 people × 3 h = 6 declared against 2 × 4 = 8 official
    // from the line's people and hours.
    EXPECT_EQ(r.rows[2], (OfficialComparisonRow{"Trabajo por horas", "h-persona", 6, 8}));
    EXPECT_EQ(r.rows[0].differencePercent(), std::nullopt) << "nothing declared for connections";
    // Zanja in m: 8 official against 10 declared is (8 − 10) / 10 = −20 %; a row with nothing
    // declared has no percentage.
    EXPECT_DOUBLE_EQ(*r.rows[4].differencePercent(), -20);
    EXPECT_DOUBLE_EQ(r.provisionalProductiveMeters(), 10);
    // Official productive meters are 11 from Zanja 8 m and Acometida 3 m; the Zanja line in h is
    // left out.
    EXPECT_DOUBLE_EQ(r.officialProductiveMeters(), 11) << "Zanja in h does not count";

    const OfficialComparisonResult empty = OfficialReconciliation::compare("Todos", "Todos", "Todos", {}, {}, {}, {});
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_EQ(empty.provisionalProductiveMeters(), 0);
}
