/*
 * Checks how DailyReport is written to and read from JSON. fullReport builds one report that uses
 * every kind of entry. Most tests start from its JSON, change one member through a JSON pointer,
 * and read it back. Reading a sparse or nulled object must give the same defaults as a newly built
 * report. Writing must give a fixed key order and keep integers apart from floats. Writing,
 * reading and writing again must give identical text. Wrong kinds must fail with a JsonReadError
 * that names the dotted key path, while revisions and timestamps are read leniently. ScopedClock
 * pins the time wherever a default depends on the current time.
 */
#include "features/reports/domain/daily_report.h"

#include "common/clock.h"
#include "features/reports/domain/sample_reports.h"

#include <gtest/gtest.h>

using namespace zendrel;
using Json = nlohmann::ordered_json;

namespace {

// A report with every kind of entry and the values that are easy to get wrong in JSON: whole
// decimals, fractions, microseconds, a UTC instant beside local ones, accents, a frozen formula.
DailyReport fullReport()
{
    // The constructor takes the id, project, DP and work date in that order. The project name
    // contains a non-ASCII dash so the test can check that the writer leaves it unescaped.
    DailyReport r(QStringLiteral("6f1c2d3e-4b5a-4c6d-8e7f-0a1b2c3d4e5f"), QStringLiteral("Fibra Sur — Fase 2"),
                  QStringLiteral("DP-07"), DateTime::local(2026, 3, 4, 8, 30));
    r.crewCode = QStringLiteral("GRUPO-03");
    r.workers = 4;
    r.status = QStringLiteral("sent");
    // A sync state other than the default, so finding "syncState":"failed" in the text shows the
    // enum is written by its name.
    r.syncState = SyncState::failed;
    // The arguments after the id are metres, breaking metres and restored metres. 12.0 is a whole
    // value that must still be written as 12.0, and 0.1 is a fraction that must survive the round
    // trip.
    Dig t = test::trench(QStringLiteral("t1"), 12.0, 3.5, 0.1);
    t.surface = QStringLiteral("Hormigón");
    r.trenches = {t, test::trench(QStringLiteral("t2"), 40)};
    r.crossings = {test::crossing(QStringLiteral("c1"), 6.25)};
    ConnectionWork done = test::connection(QStringLiteral("a1"), 7.5);
    // A second segment of 1e-7 m. It is the segment's last member, so the text must show it as
    // "meters":1e-07 followed by the closing brace.
    done.segments.append(ConnectionSegment{QStringLiteral("s2"), QStringLiteral("Propiedad del cliente"),
                                           QStringLiteral("Zona verde"), 1e-7});
    // The third argument marks the connection as not made, which is the only case in which the
    // reader keeps a reason.
    ConnectionWork notDone = test::connection(QStringLiteral("a2"), 3, false);
    // Sí is one of the two answers the reader keeps exactly. Any other text would read back as
    // empty, and the round-trip test would then fail.
    notDone.noConnectionReason = QStringLiteral("Sí");
    notDone.noConnectionNote = QStringLiteral("Bola existente en fachada");
    r.connections = {done, notDone};
    // The 3 people must be written as an integer and the 2.5 hours as a float.
    r.hourly = {HourlyWork{QStringLiteral("h1"), 3, 2.5, QStringLiteral("Limpieza de arqueta")}};
    r.asphaltRestorations = {
        AsphaltRestoration{QStringLiteral("r1"), QStringLiteral("Calzada"), QStringLiteral("Grueso y Fino"), 9, true, 1.5}};
    // A newline and quotation marks, which the writer must escape and the reader must restore.
    r.other = QStringLiteral("Pruebas de reflectometría\ny \"otras\"");
    r.media = {QStringLiteral("/home/ana/Documentos/foto 1.jpg"), QStringLiteral("/home/ana/Documentos/vídeo.mp4")};
    r.incidents = {Incident{QStringLiteral("i1"), QStringLiteral("Cable eléctrico"), QStringLiteral("Esquina"),
                            QStringLiteral("Roce sin corte"), {QStringLiteral("/tmp/i1.jpg")}}};
    // The last two parts show in the text as .002003, so a local time with sub-millisecond detail
    // is written with six fractional digits.
    r.createdAt = DateTime::local(2026, 3, 4, 8, 0, 1, 2, 3);
    // The only UTC instant in the report. Its 999 ms is written as .999Z, and it reads back as UTC
    // while the other timestamps stay local.
    r.updatedAt = DateTime::utc(2026, 3, 4, 17, 45, 0, 999);
    r.sentAt = DateTime::local(2026, 3, 4, 18, 45);
    r.cloudRevision = 7;
    r.validatedOfficialMeters = 58.0;
    r.validatedOfficialReference = QStringLiteral("PO-20260310-ABCDEF");
    r.validatedOfficialId = QStringLiteral("0b7f2a8e-1111-4222-8333-444455556666");
    r.submittedLight = QStringLiteral("Rojo");
    r.submittedRedBelow = 80.0;
    r.submittedGreenFrom = 120.5;
    // The frozen formula is kept as a JSON object and must be written back in this same key order.
    r.submittedFormula = Json::parse(R"({"trenches":true,"crossings":true,"connections":true,"breaking":false,"restoration":false,"source":"official"})");
    r.syncError = QStringLiteral("Sin conexión");
    r.correctionStatus = QStringLiteral("requested");
    r.correctionReason = QStringLiteral("Falta la foto del cruce");
    return r;
}

// Collects member names in their stored order. With ordered_json that is insertion order, so the
// joined list shows the exact key sequence the writer produced.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &[key, value] : object.items())
        keys.append(QString::fromStdString(key));
    return keys;
}

} // namespace

// Only the two required members are given. Every other field must take the default of a new
// report, and both timestamps must equal the pinned clock time in local form.
TEST(DailyReportJson, OnlyIdAndWorkDateReadAsAFreshDraft)
{
    const DateTime now = DateTime::local(2026, 5, 6, 9, 10, 11, 12);
    ScopedClock clock(now);
    const DailyReport r =
        DailyReport::fromJsonText(R"({"id":"abc","workDate":"2026-05-01T00:00:00.000"})");
    EXPECT_EQ(r.id, "abc");
    EXPECT_EQ(r.workDate.toIso8601(), "2026-05-01T00:00:00.000");
    EXPECT_EQ(r.crewCode, "GRUPO-01");
    EXPECT_EQ(r.project, "");
    EXPECT_EQ(r.dp, "");
    EXPECT_EQ(r.workers, 5);
    EXPECT_EQ(r.dayType, WorkdayType::normal);
    EXPECT_EQ(r.status, "draft");
    EXPECT_EQ(r.syncState, SyncState::local);
    EXPECT_TRUE(r.trenches.isEmpty() && r.crossings.isEmpty() && r.connections.isEmpty() && r.hourly.isEmpty()
                && r.asphaltRestorations.isEmpty() && r.media.isEmpty() && r.incidents.isEmpty());
    EXPECT_EQ(r.cloudRevision, 0);
    EXPECT_TRUE(r.createdAt.identical(now.toLocal()));
    EXPECT_TRUE(r.updatedAt.identical(now.toLocal()));
    EXPECT_FALSE(r.sentAt.has_value());
    EXPECT_FALSE(r.validatedOfficialMeters.has_value());
    EXPECT_EQ(r.submittedFormula, Json::object());
    EXPECT_EQ(r.correctionStatus, "");
}

// Setting every member except id and workDate to null must give the same result as leaving those
// members out.
TEST(DailyReportJson, NullsTakeTheDefaultsToo)
{
    ScopedClock clock(DateTime::local(2026, 5, 6, 9, 0));
    Json j = fullReport().toJson();
    for (auto &[key, value] : j.items()) {
        if (key != "id" && key != "workDate")
            value = nullptr;
    }
    const DailyReport r = DailyReport::fromJson(j);
    // Built under the same pinned clock, so its timestamps match the ones read. Its empty project
    // and DP are what a null reads as.
    const DailyReport fresh(r.id, "", "", r.workDate);
    EXPECT_EQ(r, fresh);
    // Checked separately as well, to show that a null reference reads as an empty string.
    EXPECT_EQ(r.validatedOfficialReference, "");
}

TEST(DailyReportJson, ConstructionTakesTheDefaults)
{
    const DateTime now = DateTime::local(2026, 1, 2, 3, 4, 5);
    ScopedClock clock(now);
    const DailyReport r(QStringLiteral("x"), QStringLiteral("P"), QStringLiteral("DP-1"), now);
    EXPECT_EQ(r.crewCode, "GRUPO-01");
    EXPECT_EQ(r.workers, 5);
    EXPECT_TRUE(r.createdAt.identical(now));
    EXPECT_TRUE(r.updatedAt.identical(now));
}

TEST(DailyReportJson, WritesExactlyTheKeysInOrderWithIntegersAndFloatsApart)
{
    // The exact top-level order, with no member added or missing. Each nested entry kind is then
    // checked the same way.
    const Json j = fullReport().toJson();
    EXPECT_EQ(keysOf(j).join(','),
              "id,crewCode,project,dp,workDate,workers,dayType,noWorkNote,status,syncState,trenches,crossings,"
              "connections,hourly,asphaltRestorations,other,media,incidents,createdAt,updatedAt,sentAt,"
              "cloudRevision,validatedOfficialMeters,validatedOfficialReference,validatedOfficialId,submittedLight,"
              "submittedRedBelow,submittedGreenFrom,submittedFormula,syncError,correctionStatus,correctionReason");
    EXPECT_EQ(keysOf(j["trenches"][0]).join(','),
              "id,location,surface,meters,breaking,breakingMeters,restored,restoredMeters,restoredSurface");
    EXPECT_EQ(keysOf(j["connections"][0]).join(','),
              "id,client,address,performed,noConnectionReason,noConnectionNote,segments");
    EXPECT_EQ(keysOf(j["connections"][0]["segments"][0]).join(','), "id,zone,surface,meters");
    EXPECT_EQ(keysOf(j["hourly"][0]).join(','), "id,people,hours,description");
    EXPECT_EQ(keysOf(j["asphaltRestorations"][0]).join(','), "id,location,surface,meters,overwidth,overwidthMeters");
    EXPECT_EQ(keysOf(j["incidents"][0]).join(','), "id,service,location,description,files");

    // Each fragment includes the comma or brace that follows the value, so the exact written form
    // is fixed. The fragments cover integers without a fraction, whole floats with .0, tiny values
    // in exponent form, enum names in lower case, local times without a zone, UTC times with Z,
    // and non-ASCII text left unescaped.
    const QString text = fullReport().toJsonText();
    for (const char *fragment : {"\"workers\":4,", "\"people\":3,", "\"cloudRevision\":7,", "\"meters\":12.0,",
                                 "\"validatedOfficialMeters\":58.0,", "\"submittedRedBelow\":80.0,",
                                 "\"meters\":1e-07}", "\"dayType\":\"normal\"", "\"syncState\":\"failed\"",
                                 "\"workDate\":\"2026-03-04T08:30:00.000\"",
                                 "\"createdAt\":\"2026-03-04T08:00:01.002003\"",
                                 "\"updatedAt\":\"2026-03-04T17:45:00.999Z\"", "\"project\":\"Fibra Sur — Fase 2\""})
        EXPECT_TRUE(text.contains(QString::fromUtf8(fragment))) << fragment << "\n" << text.toStdString();

    DailyReport draft = fullReport();
    // Empty optionals must still be written as explicit nulls in their usual position, not dropped
    // from the object.
    draft.sentAt.reset();
    draft.validatedOfficialMeters.reset();
    EXPECT_TRUE(draft.toJsonText().contains("\"sentAt\":null,"));
    EXPECT_TRUE(draft.toJsonText().contains("\"validatedOfficialMeters\":null,"));
}

// Writing, reading and writing again must give equal reports and identical text, and each
// timestamp must keep its UTC or local kind.
TEST(DailyReportJson, WriteReadWriteIsByteIdentical)
{
    const DailyReport original = fullReport();
    const QString first = original.toJsonText();
    const DailyReport read = DailyReport::fromJsonText(first);
    EXPECT_EQ(read, original);
    EXPECT_EQ(read.toJsonText(), first);
    EXPECT_TRUE(read.updatedAt.isUtc());
    EXPECT_FALSE(read.createdAt.isUtc());
    // The normalised reason of the connection that was not made survives, the rest too.
    EXPECT_EQ(read.connections[1].noConnectionReason, "Sí");
}

// Each case changes or removes one member of the full report's JSON and expects a JsonReadError
// whose key is the dotted path with list indices. workers rejects 5.0, a string and an unsigned
// value beyond the signed range. workDate is required even though other members accept null.
TEST(DailyReportJson, WrongKindsFailNamingTheKey)
{
    struct Case {
        const char *pointer;
        const char *value; // JSON text, or nullptr to remove the member
        const char *key;
    };
    const Case cases[] = {
        {"/id", nullptr, "id"},
        {"/id", "12", "id"},
        {"/workDate", nullptr, "workDate"},
        {"/workDate", "null", "workDate"},
        {"/workDate", "\"ayer\"", "workDate"},
        {"/workDate", "20260304", "workDate"},
        {"/workDate", "\"+999999-12-31T00:00:00\"", "workDate"}, // beyond what an instant can hold
        {"/workers", "5.0", "workers"},
        {"/workers", "\"5\"", "workers"},
        {"/workers", "18446744073709551615", "workers"},
        {"/crewCode", "3", "crewCode"},
        {"/status", "true", "status"},
        {"/dayType", "\"Lluvia\"", "dayType"},
        {"/dayType", "1", "dayType"},
        {"/syncState", "\"SYNCED\"", "syncState"},
        {"/trenches", "{}", "trenches"},
        {"/trenches/0", "\"t1\"", "trenches[0]"},
        {"/trenches/1/meters", "\"40\"", "trenches[1].meters"},
        {"/trenches/0/breaking", "1", "trenches[0].breaking"},
        {"/crossings/0/id", nullptr, "crossings[0].id"},
        {"/connections/1/segments/0/meters", "[]", "connections[1].segments[0].meters"},
        {"/connections/0/performed", "\"true\"", "connections[0].performed"},
        {"/hourly/0/people", "2.5", "hourly[0].people"},
        {"/asphaltRestorations/0/overwidthMeters", "false", "asphaltRestorations[0].overwidthMeters"},
        {"/media/1", "3", "media[1]"},
        {"/incidents/0/files", "\"/tmp/x.jpg\"", "incidents[0].files"},
        {"/incidents/0/files/0", "null", "incidents[0].files[0]"},
        {"/validatedOfficialMeters", "\"58\"", "validatedOfficialMeters"},
        {"/cloudRevision", "\"3\"", "cloudRevision"},
        {"/submittedFormula", "[]", "submittedFormula"},
        {"/correctionReason", "{}", "correctionReason"},
    };
    // Written once and copied for each case, so every case starts from the unchanged document.
    const Json base = fullReport().toJson();
    for (const Case &c : cases) {
        Json j = base;
        const Json::json_pointer pointer(c.pointer);
        // A given value replaces the member. Without one, the member is erased through its parent
        // object using the pointer's last token.
        if (c.value)
            j[pointer] = Json::parse(c.value);
        else
            j[pointer.parent_pointer()].erase(pointer.back());
        try {
            DailyReport::fromJson(j);
            // Reaching this line means the changed document was accepted when it should have been
            // rejected.
            ADD_FAILURE() << c.pointer << " = " << (c.value ? c.value : "(absent)") << " was read";
        } catch (const JsonReadError &e) {
            // Both the structured key and the readable message must name the path that failed.
            EXPECT_EQ(e.key(), QString::fromUtf8(c.key)) << c.pointer;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.key))) << e.what();
        }
    }
}

// Non-objects, malformed text, empty input and a number too large for a double must all fail as
// JsonReadError. The check after the loop shows the same error is also caught as a FormatError.
TEST(DailyReportJson, DocumentsThatAreNotReportsFail)
{
    for (const char *text : {"[]", "null", "\"parte\"", "{", "{\"id\":\"a\",}", "", "{\"id\":1e400}"}) {
        EXPECT_THROW(DailyReport::fromJsonText(QString::fromUtf8(text)), JsonReadError) << text;
    }
    // The reading error is a FormatError, so callers that catch format problems see it.
    EXPECT_THROW(DailyReport::fromJsonText("[]"), FormatError);
}

// These members are read leniently instead of failing. Float revisions are truncated toward zero
// (3.9 gives 3, -2.5 gives -2), and 1e300 is clamped to INT64_MAX. An unreadable createdAt falls
// back to the current time, and a missing or unreadable updatedAt takes createdAt's value. A
// date-only value reads as midnight of that day, and an unreadable sentAt reads as absent.
TEST(DailyReportJson, TolerantReadings)
{
    ScopedClock clock(DateTime::local(2026, 5, 6, 9, 0));
    // The same instant that is pinned on the clock. Cases whose expected timestamp is nullptr must
    // match it.
    const DateTime now = DateTime::local(2026, 5, 6, 9, 0);
    struct Case {
        const char *extra; // members added to {"id":"r","workDate":"2026-05-01"}
        std::int64_t cloudRevision;
        const char *createdAt;
        const char *updatedAt;
        bool sent;
    };
    const Case cases[] = {
        {R"("cloudRevision":3.0)", 3, nullptr, nullptr, false},
        {R"("cloudRevision":3.9)", 3, nullptr, nullptr, false},
        {R"("cloudRevision":-2.5)", -2, nullptr, nullptr, false},
        {R"("cloudRevision":1e300)", INT64_MAX, nullptr, nullptr, false},
        {R"("createdAt":"2026-05-02T10:00:00.000")", 0, "2026-05-02T10:00:00.000", "2026-05-02T10:00:00.000", false},
        {R"("createdAt":"no es fecha","updatedAt":"2026-05-03T10:00:00.000Z")", 0, nullptr,
         "2026-05-03T10:00:00.000Z", false},
        {R"("createdAt":"2026-05-02","updatedAt":"mañana")", 0, "2026-05-02T00:00:00.000", "2026-05-02T00:00:00.000",
         false},
        {R"("sentAt":"nunca")", 0, nullptr, nullptr, false},
        {R"("sentAt":"2026-05-01T19:00:00")", 0, nullptr, nullptr, true},
    };
    for (const Case &c : cases) {
        // workDate is given without a time here, which the reader also accepts.
        const QString text = QStringLiteral("{\"id\":\"r\",\"workDate\":\"2026-05-01\",%1}").arg(QString::fromUtf8(c.extra));
        const DailyReport r = DailyReport::fromJsonText(text);
        EXPECT_EQ(r.cloudRevision, c.cloudRevision) << c.extra;
        EXPECT_EQ(r.createdAt.toIso8601(), c.createdAt ? QString::fromUtf8(c.createdAt) : now.toIso8601()) << c.extra;
        EXPECT_EQ(r.updatedAt.toIso8601(), c.updatedAt ? QString::fromUtf8(c.updatedAt) : now.toIso8601()) << c.extra;
        EXPECT_EQ(r.sentAt.has_value(), c.sent) << c.extra;
    }
}

// A reason is kept only when performed is exactly false and the text is exactly Sí or No. Case,
// accents and trailing spaces all matter, and a null performed reads as made. A reason of the
// wrong JSON kind still throws, even though its value would have been dropped.
TEST(DailyReportJson, NoConnectionReasonKeptOnlyAsTheAnswerOfAConnectionNotMade)
{
    struct Case {
        const char *performed;
        const char *reason;
        const char *expected;
    };
    const Case cases[] = {
        {"true", "\"Sí\"", ""},     {"false", "\"Sí\"", "Sí"}, {"false", "\"No\"", "No"},
        {"false", "\"si\"", ""},    {"false", "\"Si\"", ""},   {"false", "\"No \"", ""},
        {"false", "null", ""},      {"null", "\"No\"", ""},    {"false", "\"Otra razón\"", ""},
    };
    for (const Case &c : cases) {
        const QString text = QStringLiteral(R"({"id":"r","workDate":"2026-05-01","connections":[{"id":"a","performed":%1,"noConnectionReason":%2}]})")
                                 .arg(QString::fromUtf8(c.performed), QString::fromUtf8(c.reason));
        EXPECT_EQ(DailyReport::fromJsonText(text).connections[0].noConnectionReason, QString::fromUtf8(c.expected))
            << c.performed << " " << c.reason;
    }
    EXPECT_THROW(DailyReport::fromJsonText(R"({"id":"r","workDate":"2026-05-01","connections":[{"id":"a","performed":false,"noConnectionReason":1}]})"),
                 JsonReadError);
}

TEST(DailyReportJson, EntryDefaultsWhenRead)
{
    // Each entry gives only its id and must come back with the defaults of its kind.
    const DailyReport r = DailyReport::fromJsonText(
        R"({"id":"r","workDate":"2026-05-01","trenches":[{"id":"t"}],"crossings":[{"id":"c"}],)"
        R"("connections":[{"id":"a","segments":[{"id":"s"}]}],"hourly":[{"id":"h"}],)"
        R"("asphaltRestorations":[{"id":"x"}],"incidents":[{"id":"i"}]})");
    EXPECT_EQ(r.trenches[0], Dig{.id = "t"});
    EXPECT_EQ(r.crossings[0].location, "Acera"); // the reader does not guess the kind of Dig
    // Connections default to made, and the other entry kinds compare equal to their literal
    // defaults.
    EXPECT_EQ(r.connections[0].performed, true);
    EXPECT_EQ(r.connections[0].segments[0], (ConnectionSegment{"s", "Zona pública", "Asfalto", 0}));
    EXPECT_EQ(r.hourly[0], (HourlyWork{"h", 0, 0, ""}));
    EXPECT_EQ(r.asphaltRestorations[0], (AsphaltRestoration{"x", "Acera", "Grueso", 0, false, 0}));
    EXPECT_EQ(r.incidents[0], (Incident{"i", "Fibra / telecomunicaciones", "", "", {}}));
    // The named constructors set different locations for crossings and trenches. The reader,
    // however, uses the trench default for both lists.
    EXPECT_EQ(Dig::newCrossing("c").location, "Cruce");
    EXPECT_EQ(Dig::newTrench("t").location, "Acera");
}

// Labels are the Spanish display texts. Names must round-trip for every value in kWorkdayTypes and
// kSyncStates, and name lookup is case-sensitive.
TEST(DailyReportEnums, NamesAndLabels)
{
    EXPECT_EQ(label(WorkdayType::normal), "Trabajo");
    EXPECT_EQ(label(WorkdayType::rain), "Lluvia");
    EXPECT_EQ(label(WorkdayType::holiday), "Festivo");
    EXPECT_EQ(label(SyncState::local), "Guardado local");
    EXPECT_EQ(label(SyncState::pending), "Pendiente de sincronizar");
    EXPECT_EQ(label(SyncState::synced), "Sincronizado");
    EXPECT_EQ(label(SyncState::failed), "Error de sincronización");
    for (WorkdayType t : kWorkdayTypes)
        EXPECT_EQ(workdayTypeFromName(enumName(t)), t);
    for (SyncState s : kSyncStates)
        EXPECT_EQ(syncStateFromName(enumName(s)), s);
    EXPECT_FALSE(workdayTypeFromName("Normal").has_value());
}
