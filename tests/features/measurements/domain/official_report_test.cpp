/*
 * Tests the official measurement report: what each line derives from its fields, how the report is
 * written to and read from JSON, the numbered summary text, the fixed vocabularies, and how an
 * official report's metres are applied to and cleared from the daily reports it links. The helpers
 * build lines and a sample report that the JSON and validation tests share. The validation test
 * resets the productivity rules first, because the lights it checks are computed from those global
 * rules.
 */
#include "features/measurements/domain/official_report.h"
#include "features/measurements/domain/official_validation.h"

#include "features/reports/domain/productivity_rules.h"
#include "features/reports/domain/sample_reports.h"

#include <gtest/gtest.h>

using namespace zendrel;
using Json = nlohmann::ordered_json;

namespace {

// Builds a line with a fixed description and an id made from category and quantity, so
// line("Zanja", "m", 12) gets id "l-Zanja-12". Two lines with the same category and quantity
// therefore share an id. An empty dailyReportId leaves the line unlinked, and the validation test
// shows that unlinked lines are ignored.
OfficialLine line(const char *category, const char *unit, double quantity, const char *dailyReportId = "")
{
    OfficialLine l;
    l.id = QStringLiteral("l-%1-%2").arg(QString::fromUtf8(category)).arg(quantity);
    l.category = QString::fromUtf8(category);
    l.description = QStringLiteral("Partida");
    l.unit = QString::fromUtf8(unit);
    l.quantity = quantity;
    l.dailyReportId = QString::fromUtf8(dailyReportId);
    return l;
}

// Hourly lines carry a zero quantity. Their measure is people and hours, which complete() requires
// to be positive, as the table below checks.
OfficialLine hourly(std::int64_t people, double hours, const char *dailyReportId = "")
{
    OfficialLine l = line("Trabajo por horas", "h", 0, dailyReportId);
    l.people = people;
    l.hours = hours;
    return l;
}

// The document list pairs one fully filled document with one that has only an id, so the round
// trip covers empty strings. The summary is a literal string and is not built from the lines.
OfficialReport sampleOfficial()
{
    OfficialReport o;
    o.id = QStringLiteral("9a8b7c6d-0000-4000-8000-000000000001");
    o.reference = QStringLiteral("PO-20260310-9A8B7C");
    o.project = QStringLiteral("Fibra Sur");
    o.dp = QStringLiteral("DP-07");
    o.from = DateTime::local(2026, 3, 1);
    o.to = DateTime::local(2026, 3, 10);
    o.status = QStringLiteral("validated");
    o.summary = QStringLiteral("1. Zanja: tramo — 12 m");
    o.documents = {OfficialDocument{"d1", "/home/o/Documentos/p1.jpg", "u/9a8b/d1.jpg", "texto leído"},
                   OfficialDocument{"d2", "", "", ""}};
    OfficialLine zanja = line("Zanja", "m", 12.0, "r1");
    zanja.surface = QStringLiteral("Asfalto");
    o.lines = {zanja, hourly(3, 2.5, "r2")};
    return o;
}

} // namespace

// Each row pins three derived flags. A line counts for productivity only with category Zanja,
// Cruce or Acometida and unit "m", both compared exactly, and a positive quantity. Completeness
// also rejects a blank description or unit, where whitespace counts as blank. The description does
// not affect productivity, as the blank-description row shows.
TEST(OfficialLine, DerivedProperties)
{
    struct Case {
        OfficialLine line;
        bool hourly;
        bool productive;
        bool complete;
        const char *why;
    };
    OfficialLine noDescription = line("Zanja", "m", 5);
    noDescription.description = "  ";
    OfficialLine blankUnit = line("Otro", " ", 5);
    const Case cases[] = {
        {line("Zanja", "m", 5), false, true, true, "trench in metres"},
        {line("Cruce", "m", 0.01), false, true, true, "crossing in metres"},
        {line("Acometida", "m", 3), false, true, true, "connection in metres"},
        {line("Zanja", "m", 0), false, false, false, "no quantity"},
        {line("Zanja", "m²", 5), false, false, true, "square metres"},
        {line("Zanja", "M", 5), false, false, true, "unit compared exactly"},
        {line("Picado", "m", 5), false, false, true, "breaking is not productive"},
        {line("zanja", "m", 5), false, false, true, "category compared exactly"},
        {hourly(3, 2.5), true, false, true, "hourly"},
        {hourly(0, 2.5), true, false, false, "hourly without people"},
        {hourly(2, 0), true, false, false, "hourly without hours"},
        {noDescription, false, true, false, "blank description"},
        {blankUnit, false, false, false, "blank unit"},
    };
    // Every flag is checked for every case, and why labels which row failed.
    for (const Case &c : cases) {
        EXPECT_EQ(c.line.isHourly(), c.hourly) << c.why;
        EXPECT_EQ(c.line.countsForProductivity(), c.productive) << c.why;
        EXPECT_EQ(c.line.complete(), c.complete) << c.why;
    }
}

// ordered_json keeps insertion order, so these joins pin the order in which toJson writes the keys
// at the report, line and document levels.
TEST(OfficialReportJson, WritesTheKeysInOrderAndReadsBackByteIdentical)
{
    OfficialReport o = sampleOfficial();
    o.to = DateTime::utc(2026, 3, 10, 12, 0); // written as local time without a zone
    const Json j = o.toJson();
    QStringList keys;
    for (const auto &[k, v] : j.items())
        keys.append(QString::fromStdString(k));
    EXPECT_EQ(keys.join(','), "id,reference,project,dp,from,to,status,summary,documents,lines");
    keys.clear();
    for (const auto &[k, v] : j["lines"][0].items())
        keys.append(QString::fromStdString(k));
    EXPECT_EQ(keys.join(','), "id,category,description,surface,zone,quantity,unit,people,hours,dailyReportId");
    keys.clear();
    for (const auto &[k, v] : j["documents"][0].items())
        keys.append(QString::fromStdString(k));
    EXPECT_EQ(keys.join(','), "id,localPath,storagePath,extractedText");

    // Written compactly, with no spaces after colons, which the contains checks below depend on.
    // Dates appear without a zone suffix.
    const QString text = dumpJsonText(j);
    EXPECT_TRUE(text.contains("\"from\":\"2026-03-01T00:00:00.000\"")) << text.toStdString();
    EXPECT_FALSE(text.contains("Z\"")) << text.toStdString();
    // Whole doubles keep ".0" (12 becomes 12.0), while integer fields such as people are written
    // bare (3). This keeps the re-dump byte identical.
    EXPECT_TRUE(text.contains("\"quantity\":12.0,")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"people\":3,")) << text.toStdString();

    // Reading the text back and writing it again must reproduce the same bytes, and the read
    // report must equal the one that was written.
    const OfficialReport read = OfficialReport::fromJson(parseJsonText(text));
    EXPECT_EQ(dumpJsonText(read.toJson()), text);
    EXPECT_EQ(read, o);
}

// The fields outside id, from and to may be missing. Missing strings become empty, status defaults
// to "pending", and a line's category and unit default to "Otro" and "ud". A fractional people
// value is truncated (2.9 becomes 2), a null hours value reads as 0, and a date-only "from"
// becomes local midnight.
TEST(OfficialReportJson, ReadingDefaults)
{
    const OfficialReport o = OfficialReport::fromJson(parseJsonText(
        R"({"id":"o","from":"2026-03-01","to":"2026-03-10T00:00:00.000","lines":[{"id":"l","people":2.9,"quantity":5,"hours":null}],"documents":[{"id":"d"}]})"));
    EXPECT_EQ(o.reference, "");
    EXPECT_EQ(o.project, "");
    EXPECT_EQ(o.dp, "");
    EXPECT_EQ(o.status, "pending");
    EXPECT_FALSE(o.isValidated());
    EXPECT_EQ(o.summary, "");
    EXPECT_EQ(o.from.toIso8601(), "2026-03-01T00:00:00.000");
    EXPECT_FALSE(o.from.isUtc());
    const OfficialLine &l = o.lines[0];
    EXPECT_EQ(l.category, "Otro");
    EXPECT_EQ(l.unit, "ud");
    EXPECT_EQ(l.people, 2);
    EXPECT_EQ(l.quantity, 5.0);
    EXPECT_EQ(l.hours, 0.0);
    EXPECT_EQ(l.description, "");
    EXPECT_EQ(l.dailyReportId, "");
    EXPECT_EQ(o.documents[0], (OfficialDocument{"d", "", "", ""}));

    // An unknown status such as "rechazado" still reads, but it does not count as validated.
    // Absent lines and documents give empty lists.
    const OfficialReport bare = OfficialReport::fromJson(parseJsonText(R"({"id":"o","from":"2026-03-01","to":"2026-03-01","status":"rechazado"})"));
    EXPECT_TRUE(bare.lines.isEmpty());
    EXPECT_TRUE(bare.documents.isEmpty());
    EXPECT_FALSE(bare.isValidated()) << "any other status is pending";
}

// Each bad input must throw JsonReadError with the path of the offending value, such as
// "lines[1].id" for the second line's missing id. A root that is not an object reports an empty
// key. Strings are not converted to numbers, so "12" fails for quantity and "2" fails for people.
TEST(OfficialReportJson, RecordsWithMissingOrWrongValuesFailAsAWhole)
{
    struct Case {
        const char *text;
        const char *key;
    };
    const Case cases[] = {
        {R"({"from":"2026-03-01","to":"2026-03-02"})", "id"},
        {R"({"id":7,"from":"2026-03-01","to":"2026-03-02"})", "id"},
        {R"({"id":"o","to":"2026-03-02"})", "from"},
        {R"({"id":"o","from":"1 de marzo","to":"2026-03-02"})", "from"},
        {R"({"id":"o","from":"2026-03-01","to":20260302})", "to"},
        {R"({"id":"o","from":"2026-03-01","to":"2026-03-02","lines":{}})", "lines"},
        {R"({"id":"o","from":"2026-03-01","to":"2026-03-02","lines":[1]})", "lines[0]"},
        {R"({"id":"o","from":"2026-03-01","to":"2026-03-02","lines":[{"id":"a"},{"category":"Zanja"}]})", "lines[1].id"},
        {R"({"id":"o","from":"2026-03-01","to":"2026-03-02","lines":[{"id":"a","quantity":"12"}]})", "lines[0].quantity"},
        {R"({"id":"o","from":"2026-03-01","to":"2026-03-02","lines":[{"id":"a","people":"2"}]})", "lines[0].people"},
        {R"({"id":"o","from":"2026-03-01","to":"2026-03-02","documents":[{"id":"d","storagePath":false}]})", "documents[0].storagePath"},
        {R"({"id":"o","from":"2026-03-01","to":"2026-03-02","summary":[]})", "summary"},
        {R"(["o"])", ""},
    };
    // If a case reads without throwing, the test fails explicitly. Any exception other than
    // JsonReadError escapes the catch and fails the test as well.
    for (const Case &c : cases) {
        try {
            OfficialReport::fromJson(parseJsonText(QString::fromUtf8(c.text)));
            ADD_FAILURE() << c.text << " was read";
        } catch (const JsonReadError &e) {
            EXPECT_EQ(e.key(), QString::fromUtf8(c.key)) << c.text;
        }
    }
}

// Produces one line per item in the form "N. category: description — measure". Hourly lines show
// people × hours with two decimals and their product (3 × 2.50 = 7.50). Quantities are written
// whole when they are integers and with two decimals otherwise, so 1/3 gives 0.33 and 7.125 gives
// 7.13. Surface and zone are appended with " · " only when they are set, and a "%1" inside a
// description is left untouched.
TEST(OfficialSummary, OneNumberedLinePerItem)
{
    OfficialLine h = hourly(3, 2.5);
    h.description = QStringLiteral("Limpieza de arquetas");
    OfficialLine z = line("Zanja", "m", 12);
    z.description = QStringLiteral("Tramo calle Mayor");
    z.surface = QStringLiteral("Asfalto");
    z.zone = QStringLiteral("Distribución proporcional");
    OfficialLine c = line("Cruce", "m", 1.0 / 3.0);
    c.description = QStringLiteral("Cruce %1");
    c.zone = QStringLiteral("Norte");
    OfficialLine p = line("Picado", "m²", 7.125);
    p.surface = QStringLiteral("Hormigón");

    EXPECT_EQ(OfficialReport::buildSummary({h, z, c, p}),
              "1. Trabajo por horas: Limpieza de arquetas — 3 personas × 2.50 h = 7.50 h-persona\n"
              "2. Zanja: Tramo calle Mayor — 12 m · Asfalto · Distribución proporcional\n"
              "3. Cruce: Cruce %1 — 0.33 m · Norte\n"
              "4. Picado: Partida — 7.13 m² · Hormigón");
    // An empty list gives an empty string, and the joined lines end without a trailing newline.
    EXPECT_EQ(OfficialReport::buildSummary({}), "");
}

TEST(OfficialVocabularies, InOrder)
{
    EXPECT_EQ(officialCategories().join(','),
              "Zanja,Cruce,Acometida,Picado,Reposición,Asfalto reposición,Trabajo por horas,Incidencia,Otro");
    EXPECT_EQ(officialUnits().join(','), "m,m²,m³,ud,kg,t,h,día");
    // The surfaces list starts with an empty entry, which stands for a line without a surface.
    EXPECT_EQ(officialSurfaces().join(','), ",Asfalto,Adoquines,Zona verde,Hormigón,Otros");
}

// Only productive lines add metres to their daily report. For r1 that is 10 + 2.5 = 12.5, with the
// m² line excluded. r2 holds only a Picado line, so it is linked but has 0 m. The unlinked line is
// dropped, and the hourly line still links r3.
TEST(OfficialValidation, MetresPerDailyReportAndLinkedSet)
{
    const OfficialValidation v = OfficialValidation::fromLines({
        line("Zanja", "m", 10, "r1"),
        line("Picado", "m", 40, "r2"),
        line("Cruce", "m", 2.5, "r1"),
        line("Zanja", "m²", 99, "r1"),
        line("Zanja", "m", 7, ""),
        hourly(2, 3, "r3"),
    });
    EXPECT_EQ(v.linkedReportIds(), QStringList({"r1", "r2", "r3"}));
    EXPECT_DOUBLE_EQ(v.metersFor("r1"), 12.5);
    EXPECT_TRUE(v.links("r2"));
    EXPECT_DOUBLE_EQ(v.metersFor("r2"), 0);
    EXPECT_FALSE(v.links(""));
    EXPECT_FALSE(v.links("r9"));

    const OfficialValidation none = OfficialValidation::fromLines({});
    EXPECT_TRUE(none.linkedReportIds().isEmpty());
}

// The rules are reset because the lights checked below depend on the global productivity rules.
// The three sent reports have trench metres of 20, 20 and 200, and their snapshots are frozen
// before the official report is applied.
TEST(OfficialValidation, ApplyAndClearChangeOnlyTheLinkedReports)
{
    ProductivityRules::resetToBuiltIn();
    OfficialReport o = sampleOfficial();
    o.lines = {line("Zanja", "m", 130, "r1"), line("Picado", "m", 5, "r3")};
    QList<DailyReport> reports{test::sentReport("r1", QDate(2026, 3, 2), 20), test::sentReport("r2", QDate(2026, 3, 2), 20),
                               test::sentReport("r3", QDate(2026, 3, 3), 200)};
    for (DailyReport &r : reports)
        r.freezeProductivitySnapshot();

    // applyTo returns the indices of the reports it changed. r2 is not in the lines and is left
    // untouched. r1 takes the official 130 m and is frozen green, with the formula source marked
    // "official". r3 takes 0 m because Picado is not productive, so it is red despite its 200 m.
    EXPECT_EQ(OfficialValidation::fromLines(o.lines).applyTo(o, reports), QList<qsizetype>({0, 2}));
    EXPECT_EQ(reports[0].validatedOfficialMeters, 130.0);
    EXPECT_EQ(reports[0].validatedOfficialId, o.id);
    EXPECT_EQ(reports[0].validatedOfficialReference, o.reference);
    EXPECT_EQ(reports[0].submittedLight, "Verde");
    EXPECT_EQ(reports[0].submittedFormula["source"], "official");
    EXPECT_EQ(reports[2].validatedOfficialMeters, 0.0);
    EXPECT_EQ(reports[2].light(), "Rojo");
    EXPECT_FALSE(reports[1].validatedOfficialMeters.has_value());

    // Clearing by official id returns the same indices and removes the metres, id and reference.
    // The frozen light stays as it was. An empty id matches no report.
    EXPECT_EQ(OfficialValidation::clearFrom(o.id, reports), QList<qsizetype>({0, 2}));
    EXPECT_FALSE(reports[0].validatedOfficialMeters.has_value());
    EXPECT_EQ(reports[0].validatedOfficialId, "");
    EXPECT_EQ(reports[0].validatedOfficialReference, "");
    EXPECT_EQ(reports[0].submittedLight, "Verde") << "the light is not frozen again when unlinking";
    EXPECT_TRUE(OfficialValidation::clearFrom("", reports).isEmpty());
}
