/*
 * Checks the derived values and checks on DailyReport: metre totals over the entry lists, the
 * reference string, each entry kind's completeness rule, and validate's ordered list of missing
 * items. Sample reports come from the test helpers. trench takes metres, breaking metres and
 * restored metres, and connection takes metres and whether the connection was made.
 */
#include "features/reports/domain/daily_report.h"

#include "features/reports/domain/sample_reports.h"

#include <gtest/gtest.h>

using namespace zendrel;
using test::connection;
using test::crossing;
using test::trench;

TEST(DailyReportMeters, SumStoredValuesWithoutLookingAtFlags)
{
    DailyReport r = test::reportOn("r", QDate(2026, 3, 4));
    Dig t = trench("t1", 10, 4, 2);
    t.breaking = false; // flags are not consulted, only stored metres
    r.trenches = {t, trench("t2", 5.5, 1)};
    r.crossings = {crossing("c1", 3), trench("c2", 0, 0.5, 0.25)};
    r.connections = {connection("a1", 7), connection("a2", 100, false)};
    r.connections[0].segments.append(ConnectionSegment{"s", "Propiedad del cliente", "Otros", 2.5});
    r.hourly = {HourlyWork{"h1", 3, 2.5, "x"}, HourlyWork{"h2", 2, 1, "y"}};
    r.asphaltRestorations = {AsphaltRestoration{"a", "Acera", "Fino", 4, true, 0.75},
                             AsphaltRestoration{"b", "Acera", "Fino", 1, false, 0}};

    // 10 + 5.5 from the two trenches. Crossings are counted only in crossingMeters, where c1 gives
    // 3 and c2 gives 0.
    EXPECT_DOUBLE_EQ(r.trenchMeters(), 15.5);
    EXPECT_DOUBLE_EQ(r.crossingMeters(), 3);
    // Breaking metres are summed over trenches and crossings (4 + 1 + 0.5), even though t1's
    // breaking flag is off.
    EXPECT_DOUBLE_EQ(r.breakingMeters(), 5.5);
    // 2 from t1 plus 0.25 from c2.
    EXPECT_DOUBLE_EQ(r.restoredMeters(), 2.25);
    // 7 from a1 plus the 2.5 of the appended segment.
    EXPECT_DOUBLE_EQ(r.connectionMeters(), 9.5); // the connection not made adds nothing
    EXPECT_DOUBLE_EQ(r.asphaltRestorationMeters(), 5);
    EXPECT_DOUBLE_EQ(r.asphaltOverwidthMeters(), 0.75);
    // 3 × 2.5 + 2 × 1 person-hours.
    EXPECT_DOUBLE_EQ(r.personHours(), 9.5);
    // total() is 0 for a connection that was not made, even though 100 m are stored on it.
    EXPECT_DOUBLE_EQ(r.connections[1].total(), 0);
}

// The reference is "PD-", then the day as yyyyMMdd with the year padded to four digits, then up to
// six characters of the id with dashes removed, in upper case. For example, 12-34-5-67 becomes
// 1234567, which is cut to 123456. An empty id leaves the trailing dash.
TEST(DailyReportReference, DateAndFirstSixCharactersOfTheIdWithoutDashes)
{
    struct Case {
        const char *id;
        QDate day;
        const char *expected;
    };
    const Case cases[] = {
        {"ab-c", QDate(2024, 3, 5), "PD-20240305-ABC"},
        {"6f1c2d3e-4b5a-4c6d-8e7f-0a1b2c3d4e5f", QDate(2026, 11, 30), "PD-20261130-6F1C2D"},
        {"12-34-5-67", QDate(2026, 1, 1), "PD-20260101-123456"},
        {"", QDate(2026, 1, 1), "PD-20260101-"},
        {"abc", QDate(987, 6, 7), "PD-09870607-ABC"},
    };
    for (const Case &c : cases) {
        // The time is set to 23:59 local to show that the date part comes from the local day.
        const DailyReport r(QString::fromUtf8(c.id), "", "", DateTime::local(c.day.year(), c.day.month(), c.day.day(), 23, 59));
        EXPECT_EQ(r.reference(), QString::fromUtf8(c.expected)) << c.id;
    }
}

// Location and surface must be non-empty, but they are not trimmed. Metres must be above zero.
// Breaking needs breaking metres. Restoring needs restored metres and a surface, but it is checked
// only when breaking is set.
TEST(EntryCompleteness, DigRules)
{
    struct Case {
        Dig dig;
        bool complete;
        const char *why;
    };
    // Starts from a complete 10 m trench and applies one change, so each case tests a single rule.
    auto dig = [](auto change) {
        Dig d = trench("t", 10);
        change(d);
        return d;
    };
    const Case cases[] = {
        {trench("t", 10), true, "metres only"},
        {trench("t", 0), false, "no metres"},
        {dig([](Dig &d) { d.location = ""; }), false, "no location"},
        {dig([](Dig &d) { d.surface = ""; }), false, "no surface"},
        {dig([](Dig &d) { d.location = " "; }), true, "a blank location is not empty"},
        {dig([](Dig &d) { d.breaking = true; }), false, "breaking without metres"},
        {trench("t", 10, 2), true, "breaking with metres"},
        {dig([](Dig &d) { d.breaking = true; d.breakingMeters = 2; d.restored = true; }), false,
         "restored without metres"},
        {dig([](Dig &d) { d.breaking = true; d.breakingMeters = 2; d.restored = true; d.restoredMeters = 1;
                          d.restoredSurface = ""; }), false, "restored without surface"},
        {trench("t", 10, 2, 1), true, "broken and restored"},
        {dig([](Dig &d) { d.restored = true; }), true, "restored is not checked without breaking"},
        {dig([](Dig &d) { d.meters = -1; }), false, "negative metres"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.dig.complete(), c.complete) << c.why;
}

TEST(EntryCompleteness, ConnectionsSegmentsHourlyAsphaltIncidents)
{
    ConnectionWork made = connection("a", 5);
    EXPECT_TRUE(made.complete());
    ConnectionWork blankClient = made;
    // Unlike a Dig's location, the client is judged after trimming, so a value of only spaces
    // fails.
    blankClient.client = "  ";
    EXPECT_FALSE(blankClient.complete());
    ConnectionWork noSegments = made;
    noSegments.segments.clear();
    EXPECT_FALSE(noSegments.complete());
    // A connection that was made needs at least one segment, and every segment must be complete.
    ConnectionWork badSegment = made;
    badSegment.segments.append(ConnectionSegment{"s2", "", "Asfalto", 1});
    EXPECT_FALSE(badSegment.complete());
    // A connection not made needs no segments but does need its reason.
    ConnectionWork notMade = connection("b", 0, false);
    notMade.segments.clear();
    EXPECT_TRUE(notMade.complete());
    notMade.noConnectionReason.clear();
    EXPECT_FALSE(notMade.complete());

    // Segments need metres above zero and a surface.
    EXPECT_FALSE((ConnectionSegment{"s", "Zona pública", "Asfalto", 0}).complete());
    EXPECT_FALSE((ConnectionSegment{"s", "Zona pública", "", 1}).complete());

    // Hourly work needs people and hours above zero and a description that is not only whitespace.
    EXPECT_TRUE((HourlyWork{"h", 1, 0.5, "Limpieza"}).complete());
    EXPECT_FALSE((HourlyWork{"h", 0, 0.5, "Limpieza"}).complete());
    EXPECT_FALSE((HourlyWork{"h", 1, 0, "Limpieza"}).complete());
    EXPECT_FALSE((HourlyWork{"h", 1, 0.5, " \n"}).complete());

    // Overwidth metres are required only when the overwidth flag is set.
    EXPECT_TRUE((AsphaltRestoration{"a", "Acera", "Fino", 2, false, 0}).complete());
    EXPECT_FALSE((AsphaltRestoration{"a", "Acera", "Fino", 2, true, 0}).complete());
    EXPECT_TRUE((AsphaltRestoration{"a", "Acera", "Fino", 2, true, 0.5}).complete());
    EXPECT_FALSE((AsphaltRestoration{"a", "", "Fino", 2, false, 0}).complete());

    // Incidents need a service, a non-blank location and a description. Files are optional.
    EXPECT_TRUE((Incident{"i", "Otro", "Portal 3", "Tubería rozada", {}}).complete());
    EXPECT_FALSE((Incident{"i", "", "Portal 3", "Tubería rozada", {}}).complete());
    EXPECT_FALSE((Incident{"i", "Otro", " ", "Tubería rozada", {}}).complete());
    EXPECT_FALSE((Incident{"i", "Otro", "Portal 3", "", {}}).complete());
}

TEST(DailyReportValidate, MissingItemsInOrderNumberedPerList)
{
    // A project made only of spaces counts as missing.
    DailyReport r("r", "  ", "", DateTime::local(2026, 3, 4));
    r.workers = 0;
    r.trenches = {trench("t1", 10), trench("t2", 0), trench("t3", 0)};
    r.crossings = {crossing("c1", 0)};
    r.connections = {connection("a1", 0)};
    r.hourly = {HourlyWork{"h1", 1, 1, "ok"}, HourlyWork{"h2", 0, 1, "x"}};
    r.asphaltRestorations = {AsphaltRestoration{"x", "Acera", "Fino", 0, false, 0}};
    r.incidents = {Incident{"i", "Otro", "", "", {}}};
    // Header items come first, then each incomplete entry, numbered from 1 within its own list.
    // The lists follow in a fixed order: trenches, crossings, connections, hourly work, asphalt,
    // incidents.
    const QStringList expected{"Proyecto",    "Número de DP", "Trabajadores",         "Tramo 2",
                               "Tramo 3",     "Cruce 1",      "Acometida 1",          "Trabajo por horas 2",
                               "Asfalto reposición 1",        "Incidencia 1"};
    EXPECT_EQ(r.validate(), expected);

    // On a rain or holiday day only the first three are waived; entries are still checked.
    for (WorkdayType type : {WorkdayType::rain, WorkdayType::holiday}) {
        r.dayType = type;
        // On rain and holiday days the three header items are waived.
        EXPECT_EQ(r.validate(), expected.mid(3));
    }

    DailyReport rain("r", "", "", DateTime::local(2026, 3, 4));
    rain.dayType = WorkdayType::rain;
    rain.workers = 0;
    // With nothing entered and the header waived, a rain day has nothing missing.
    EXPECT_TRUE(rain.validate().isEmpty());

    DailyReport ready = test::reportOn("r", QDate(2026, 3, 4));
    EXPECT_TRUE(ready.validate().isEmpty());
}
