// Feeds random and mutated JSON to the report and official-report readers. Every input must
// either read or fail with JsonReadError; whatever reads must write a text that reads back to the
// same text, and the fast report reader must agree with the general one. Set ZENDREL_FUZZ_ITERATIONS and ZENDREL_FUZZ_SEED to run longer or elsewhere.

#include "common/clock.h"
#include "features/measurements/domain/official_report.h"
#include "features/reports/domain/daily_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace zendrel;
using Json = nlohmann::ordered_json;

namespace {

// Reads an unsigned whole number from the environment. A variable that is unset or does not parse
// as a number gives fallback, so an empty setting keeps the default run.
std::uint64_t envNumber(const char *name, std::uint64_t fallback)
{
    bool ok = false;
    const auto v = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? v : fallback;
}

// Keys that the generator and the tree mutator pick from. Generated objects therefore hit fields
// the readers know about, not only unknown keys that would probably be skipped.
const char *const kKeys[] = {
    "id", "crewCode", "project", "dp", "workDate", "workers", "dayType", "noWorkNote", "status", "syncState",
    "trenches", "crossings", "connections", "hourly", "asphaltRestorations", "other", "media", "incidents",
    "createdAt", "updatedAt", "sentAt", "cloudRevision", "validatedOfficialMeters", "validatedOfficialReference",
    "validatedOfficialId", "submittedLight", "submittedRedBelow", "submittedGreenFrom", "submittedFormula",
    "syncError", "correctionStatus", "correctionReason", "location", "surface", "meters", "breaking",
    "breakingMeters", "restored", "restoredMeters", "restoredSurface", "client", "address", "performed",
    "noConnectionReason", "noConnectionNote", "segments", "zone", "people", "hours", "description", "overwidth",
    "overwidthMeters", "service", "files", "reference", "from", "to", "summary", "documents", "lines", "category",
    "quantity", "unit", "dailyReportId", "localPath", "storagePath", "extractedText",
};

// Values for strings. They mix words the readers may match, well-formed and malformed timestamps,
// padded text, non-ASCII byte sequences and a control character, so the text paths see both
// accepted and refused input.
const char *const kTexts[] = {
    "", "Sí", "No", "si", "normal", "rain", "holiday", "local", "pending", "synced", "failed", "sent", "draft",
    "validated", "Zanja", "Trabajo por horas", "m", "h-persona", "2026-03-04", "2026-03-04T08:00:00.000",
    "2026-03-04T08:00:00.123456Z", "2026-03-04T08:00:00.1234567+02:00", "2026-02-30", "2026-13-01",
    "+002026-03-04T00:00:00", "-000001-01-01T00:00:00", "+999999-12-31T23:59:59.999999Z", "0000-01-01",
    "9999-12-31T23:59:59.999999", "2026-03-04T24:00", "2026-03-04T08:00+25:00", "20260304T0800", " 2026-03-04 ",
    "ab-c", "🙂 ñ", "\xE2\x80\xAE", "a\x01b",
};

// Deterministic random source built from one seed. The same seed replays the same sequence of
// inputs, which is why every failure message carries the seed and the iteration.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : m_rng(seed) {}

    // Uniform index in [0, n), so below(3) yields 0, 1 or 2. An n of zero returns 0 instead of
    // building a distribution whose upper bound is below its lower bound.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(m_rng); }
    // Roughly percent-in-100 odds. chance(80) is true when below(100) lands on 0..79.
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

    Json number()
    {
        // Cases 0 to 12 are fixed edge values: signed and unsigned zero, the same five as integer
        // and as float, the int64 and uint64 limits, doubles near their range ends, the smallest
        // subnormal, 2^63 as a double just past int64 max, and a fraction. Case 13 draws a random
        // double.
        switch (below(14)) {
        case 0: return 0;
        case 1: return -0.0;
        case 2: return 5;
        case 3: return 5.0;
        case 4: return -1;
        case 5: return std::numeric_limits<std::int64_t>::max();
        case 6: return std::numeric_limits<std::int64_t>::min();
        case 7: return std::numeric_limits<std::uint64_t>::max();
        case 8: return 1e308;
        case 9: return -1e308;
        case 10: return 4.9e-324;
        case 11: return 9223372036854775808.0;
        case 12: return 2.9;
        default: return std::uniform_real_distribution<double>(-1e6, 1e6)(m_rng);
        }
    }

    std::string text()
    {
        // Eight times in ten the string comes from kTexts. Otherwise it is 0 to 11 random bytes,
        // each either a lowercase letter or any printable ASCII character from 0x20 to 0x7e.
        if (chance(80))
            return kTexts[below(std::size(kTexts))];
        std::string s;
        const std::size_t n = below(12);
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<char>(below(2) ? 'a' + below(26) : 0x20 + below(0x5f));
        return s;
    }

    Json value(int depth)
    {
        // Beyond depth 2 only cases 0 to 4 (scalars) can be chosen, so nesting stops at depth 3.
        // Arrays get 0 to 3 elements and objects 0 to 4 assignments; a repeated key overwrites the
        // earlier one, so an object can end up with fewer keys.
        switch (below(depth > 2 ? 5 : 7)) {
        case 0: return nullptr;
        case 1: return chance(50);
        case 2:
        case 3: return number();
        case 4: return text();
        case 5: {
            Json a = Json::array();
            for (std::size_t i = below(4); i > 0; --i)
                a.push_back(value(depth + 1));
            return a;
        }
        default: {
            Json o = Json::object();
            for (std::size_t i = below(5); i > 0; --i)
                o[kKeys[below(std::size(kKeys))]] = value(depth + 1);
            return o;
        }
        }
    }

    void mutateTree(Json &root)
    {
        // Collects a pointer to every node, root included, before changing anything. The pointers
        // stay valid because only the single chosen node is modified afterwards.
        std::vector<Json *> nodes;
        std::function<void(Json &)> collect = [&](Json &j) {
            nodes.push_back(&j);
            if (j.is_structured()) {
                for (Json &child : j)
                    collect(child);
            }
        };
        collect(root);
        // The root is always collected, so nodes.size() is at least 1 and below() never gets zero
        // here.
        Json &node = *nodes[below(nodes.size())];
        switch (below(6)) {
        case 0:
            node = value(1);
            break;
        case 1:
            if (node.is_object() && !node.empty()) {
                auto it = node.begin();
                std::advance(it, static_cast<std::ptrdiff_t>(below(node.size())));
                // The key is copied out before erase, because erasing the entry invalidates the
                // iterator it would otherwise be read from.
                const std::string key = it.key();
                node.erase(key);
            }
            break;
        case 2:
            if (node.is_object())
                node[kKeys[below(std::size(kKeys))]] = value(1);
            break;
        case 3:
            if (node.is_array()) {
                // Half the time an element is removed from a non-empty array. Otherwise it appends
                // a fresh value or a copy of an existing element; Json(...) builds that copy
                // before push_back can reallocate the array.
                if (!node.empty() && chance(50))
                    node.erase(below(node.size()));
                else
                    node.push_back(node.empty() || chance(50) ? value(1) : Json(node[below(node.size())]));
            }
            break;
        case 4: // a whole number that changes kind is the classic reading fault
            // Integers become doubles. Floats become int64 only when finite and below 1e15 in
            // magnitude, so the cast stays in range; for example 2.9 becomes 2.
            if (node.is_number_integer())
                node = node.get<double>();
            else if (node.is_number_float() && std::isfinite(node.get<double>()) && std::abs(node.get<double>()) < 1e15)
                node = static_cast<std::int64_t>(node.get<double>());
            break;
        default:
            if (node.is_string())
                node = text();
            break;
        }
    }

    // Damages the serialized text byte by byte with 1 to 3 edits. Each edit either overwrites one
    // byte with any value, deletes up to 7 bytes (erase clamps at the end), inserts one
    // syntax-significant character, duplicates a substring of up to 15 bytes elsewhere, or
    // truncates.
    std::string mutateText(std::string s)
    {
        static const std::string alphabet = "{}[]\",:0123456789.eE+-tfnul\\ \x7f\xc3\xa9";
        for (std::size_t n = 1 + below(3); n > 0; --n) {
            switch (below(5)) {
            case 0:
                if (!s.empty())
                    s[below(s.size())] = static_cast<char>(below(256));
                break;
            case 1:
                if (!s.empty()) {
                    const std::size_t at = below(s.size());
                    s.erase(at, below(8));
                }
                break;
            // below(s.size() + 1) allows inserting at the very end and also works on an empty
            // string.
            case 2: s.insert(below(s.size() + 1), 1, alphabet[below(alphabet.size())]); break;
            case 3:
                if (!s.empty()) {
                    const std::size_t at = below(s.size());
                    s.insert(below(s.size() + 1), s.substr(at, below(16)));
                }
                break;
            // Keeps a prefix of random length, possibly empty.
            default: s.resize(below(s.size() + 1)); break;
            }
        }
        return s;
    }

private:
    std::mt19937_64 m_rng;
};

// A report with every list section populated, so tree mutations can land inside trenches,
// connections, segments, hourly work, incidents and the formula object, not only on top-level
// fields.
DailyReport seedReport()
{
    DailyReport r(QStringLiteral("6f1c2d3e-4b5a-4c6d-8e7f-0a1b2c3d4e5f"), QStringLiteral("Fibra Sur"),
                  QStringLiteral("DP-07"), DateTime::local(2026, 3, 4, 8, 30));
    r.status = QStringLiteral("sent");
    Dig t = Dig::newTrench(QStringLiteral("t1"));
    t.meters = 12;
    t.breaking = true;
    t.breakingMeters = 0.5;
    r.trenches = {t};
    r.crossings = {Dig::newCrossing(QStringLiteral("c1"))};
    ConnectionWork c;
    c.id = QStringLiteral("a1");
    c.performed = false;
    c.noConnectionReason = QStringLiteral("Sí");
    c.segments = {ConnectionSegment{.id = QStringLiteral("s1")}};
    r.connections = {c};
    r.hourly = {HourlyWork{QStringLiteral("h1"), 2, 1.5, QStringLiteral("x")}};
    r.asphaltRestorations = {AsphaltRestoration{.id = QStringLiteral("r1")}};
    r.incidents = {Incident{QStringLiteral("i1"), QStringLiteral("Otro"), {}, {}, {QStringLiteral("/tmp/a.jpg")}}};
    r.media = {QStringLiteral("/tmp/b.jpg")};
    r.sentAt = DateTime::utc(2026, 3, 4, 18, 0);
    r.validatedOfficialMeters = 7;
    r.submittedRedBelow = 80;
    r.submittedFormula = Json{{"trenches", true}, {"source", "manual"}};
    return r;
}

// The second line is left default-built, so the official reader also round-trips a nearly empty
// line.
OfficialReport seedOfficial()
{
    OfficialReport o;
    o.id = QStringLiteral("o1");
    o.from = DateTime::local(2026, 3, 1);
    o.to = DateTime::local(2026, 3, 10);
    o.documents = {OfficialDocument{QStringLiteral("d1"), QStringLiteral("/tmp/p.jpg"), {}, {}}};
    OfficialLine l;
    l.id = QStringLiteral("l1");
    l.category = QStringLiteral("Trabajo por horas");
    l.people = 2;
    l.hours = 1.5;
    o.lines = {l, OfficialLine{.id = QStringLiteral("l2")}};
    return o;
}

struct Reader {
    const char *name;
    std::function<QString(const QString &)> readAndWrite; // reads text and writes the record again
};

// The order matters: index 0 is the daily report, which pairs with seeds[0] and is the only reader
// compared against the fast reader in the random test.
const Reader kReaders[] = {
    {"DailyReport", [](const QString &t) { return DailyReport::fromJsonText(t).toJsonText(); }},
    {"OfficialReport",
     [](const QString &t) { return dumpJsonText(OfficialReport::fromJson(parseJsonText(t)).toJson()); }},
};

// Reads or fails with the reading error; a successful read must survive its own round trip.
void check(const Reader &reader, const std::string &input, std::uint64_t seed, std::size_t iteration, int &reads)
{
    // fromUtf8 replaces invalid byte sequences, so this path sees repaired text. readersAgree
    // additionally hands the raw bytes to the fast reader.
    const QString text = QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size()));
    QString written;
    try {
        written = reader.readAndWrite(text);
    } catch (const JsonReadError &) {
        return;
    } catch (const std::exception &e) {
        ADD_FAILURE() << reader.name << " seed " << seed << " iteration " << iteration << ": " << e.what() << "\n"
                      << input;
        return;
    }
    // Counts successful reads so the caller can tell whether mutations still produce readable
    // records.
    ++reads;
    try {
        // Compares the second write with the first rather than with the input. The input may
        // differ in formatting, key order or ignored keys, but a stable write must reproduce
        // itself.
        const QString again = reader.readAndWrite(written);
        EXPECT_EQ(again, written) << reader.name << " seed " << seed << " iteration " << iteration << "\n" << input;
    } catch (const std::exception &e) {
        ADD_FAILURE() << reader.name << " could not read its own text, seed " << seed << " iteration " << iteration
                      << ": " << e.what() << "\n" << written.toStdString();
    }
}

// The general reader's answer for a text: the report written back, or its error.
QString generalReading(const QString &text)
{
    try {
        // Errors are turned into "error: " plus the message, so two readings can be compared as
        // plain strings, error text included.
        return DailyReport::fromJson(parseJsonText(text)).toJsonText();
    } catch (const JsonReadError &e) {
        return QStringLiteral("error: ") + e.message();
    }
}

// The fast reader may decline any text, but what it reads must be what the general reader reads,
// and the public reading must answer exactly as the general one, errors included.
bool readersAgree(const std::string &input, int &fastReads, std::string &why)
{
    const QString text = QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size()));
    const QString general = generalReading(text);
    QString publicReading;
    try {
        publicReading = DailyReport::fromJsonText(text).toJsonText();
    } catch (const JsonReadError &e) {
        publicReading = QStringLiteral("error: ") + e.message();
    }
    // The public reader must give the same written text, or the same error message, as the general
    // path.
    if (publicReading != general) {
        why = "fromJsonText: " + publicReading.toStdString() + "\ngeneral: " + general.toStdString();
        return false;
    }
    // The text as the fuzzer made it, not as QString repaired it.
    if (const std::optional<DailyReport> fast = DailyReport::tryFromJsonUtf8(input)) {
        ++fastReads;
        if (fast->toJsonText() != general) {
            why = "fast: " + fast->toJsonText().toStdString() + "\ngeneral: " + general.toStdString();
            return false;
        }
    }
    return true;
}

} // namespace

TEST(JsonReadingFuzz, FastReaderAgreesWithTheGeneralOneOnAwkwardDocuments)
{
    ScopedClock clock(DateTime::local(2026, 5, 6, 7, 8, 9));
    // Each case starts with these two fields, so cases differ only in the part that follows.
    const std::string base = R"("id":"r","workDate":"2026-05-01")";
    const std::string cases[] = {
        // A key given twice: the general parser keeps the last value.
        "{" + base + R"(,"workers":3,"workers":4})",
        "{" + base + R"(,"workers":3,"workers":2.5})",
        "{" + base + R"(,"id":"s"})",
        "{" + base + R"(,"hourly":[{"id":"h","people":1,"people":2}]})",
        "{" + base + R"(,"submittedFormula":{"a":1,"b":2,"a":3}})",
        "{" + base + R"(,"unknown":1,"unknown":2})",
        // Numbers at the edges of their kinds.
        "{" + base + R"(,"workers":-0,"cloudRevision":-0.0,"validatedOfficialMeters":-0.0})",
        "{" + base + R"(,"workers":9223372036854775807,"cloudRevision":9223372036854775808})",
        "{" + base + R"(,"workers":9223372036854775808})",
        "{" + base + R"(,"cloudRevision":18446744073709551616})",
        "{" + base + R"(,"cloudRevision":-9223372036854775809})",
        "{" + base + R"(,"validatedOfficialMeters":1e-400,"submittedRedBelow":4.9e-324})",
        "{" + base + R"(,"validatedOfficialMeters":1e400})",
        "{" + base + R"(,"validatedOfficialMeters":9007199254740993})",
        "{" + base + R"(,"submittedFormula":{"n":5,"m":-5,"f":5.0,"u":18446744073709551615}})",
        // Texts the two parsers must take or refuse alike.
        "\xEF\xBB\xBF{" + base + "}",
        "{" + base + R"(,"other":"\uD83D\uDE00 \u00e9 \u0000"})",
        "{" + base + R"(,"other":"\uDC00"})",
        "{" + base + R"(,"other":"\uD800x"})",
        "{" + base + ",\"other\":\"a\x01b\"}",
        "{" + base + ",\"other\":\"\xC3\x28\"}",
        "{\"i\\u0064\":\"r\",\"workDate\":\"2026-05-01\"}",
        " \n{" + base + "} \t",
        "{" + base + "} x",
        "{" + base + R"(,"submittedFormula":)" + std::string(2000, '[') + std::string(2000, ']') + "}",
        // Wrong kinds: the error and its path come from the general reader.
        "{" + base + R"(,"hourly":[{"id":"h","people":2.5}]})",
        "{" + base + R"(,"createdAt":5})",
        "{" + base + R"(,"dayType":"Lluvia"})",
        "{" + base + R"(,"trenches":[1]})",
        "{\"id\":\"r\",\"workDate\":\"ayer\"}",
        "[]",
    };
    int fastReads = 0;
    // All cases run even after a failure, so one run reports every disagreement.
    for (const std::string &input : cases) {
        std::string why;
        EXPECT_TRUE(readersAgree(input, fastReads, why)) << input.substr(0, 200) << "\n" << why;
    }
    // If the fast reader declined every case, its agreement would never have been tested.
    EXPECT_GT(fastReads, 0);
}

TEST(JsonReadingFuzz, RandomAndMutatedDocumentsReadOrFailCleanly)
{
    ScopedClock clock(DateTime::local(2026, 5, 6, 7, 8, 9));
    // Each reader uses seed + which, so replaying a reported failure needs the same base seed.
    const std::uint64_t seed = envNumber("ZENDREL_FUZZ_SEED", 20260304);
    const std::uint64_t iterations = envNumber("ZENDREL_FUZZ_ITERATIONS", 5000);
    // Parallel to kReaders: seeds[0] is a daily report and seeds[1] an official report.
    const Json seeds[] = {seedReport().toJson(), seedOfficial().toJson()};

    for (std::size_t which = 0; which < std::size(kReaders); ++which) {
        Mutator m(seed + which);
        int reads = 0;
        int fastReads = 0;
        // HasFailure is test-wide, so once any failure is recorded the remaining iterations stop,
        // including those of the other reader.
        for (std::size_t i = 0; i < iterations && !HasFailure(); ++i) {
            std::string input;
            // Kind 0 (one in ten) is a random value. Kinds 1 to 6 mutate the seed tree. Kinds 7 to
            // 9 also damage the text, so about three inputs in ten may not be valid JSON at all.
            const std::size_t kind = m.below(10);
            if (kind == 0) {
                input = m.value(0).dump(); // something random, rarely a record
            } else {
                Json doc = seeds[which];
                // Applies 1 to 4 tree mutations to a fresh copy of the seed, so damage never
                // builds up across iterations.
                for (std::size_t n = 1 + m.below(4); n > 0; --n)
                    m.mutateTree(doc);
                input = doc.dump();
                if (kind >= 7)
                    input = m.mutateText(std::move(input));
            }
            check(kReaders[which], input, seed + which, i, reads);
            std::string why;
            // Only the daily report has a fast reader, so agreement is checked just for which ==
            // 0.
            if (which == 0 && !readersAgree(input, fastReads, why))
                ADD_FAILURE() << "seed " << seed << " iteration " << i << "\n" << input << "\n" << why;
        }
        // Most mutations keep a readable record; if none read, the harness stopped exercising anything.
        EXPECT_GT(reads, 0) << kReaders[which].name;
        if (which == 0) {
            EXPECT_GT(fastReads, 0);
        }
        // Stores the read count as a property in the test result, so runs can be compared.
        RecordProperty(kReaders[which].name, reads);
    }
}
