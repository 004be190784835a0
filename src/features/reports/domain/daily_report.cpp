/*
 * Builds the crew's daily work report and its items. Each item kind checks its own completeness,
 * writes itself to JSON and reads itself back. DailyReport adds up their metres, builds its
 * reference, lists what is missing and works out productivity through ProductivityRules. Each
 * read* template takes either the general JsonReader or FastJsonReader, since both offer the same
 * calls. fromJsonText first tries the simdjson path in tryFromJsonUtf8. It falls back to the
 * general parser whenever that path gives nothing.
 */
#include "features/reports/domain/daily_report.h"

#include "features/reports/domain/fast_json_reader.h"
#include "features/reports/domain/productivity_rules.h"

namespace zendrel {

namespace {

using Json = nlohmann::ordered_json;

// Text made only of spaces counts as blank here, while the checks that call isEmpty instead accept
// "  " as filled in.
bool blank(const QString &s) { return s.trimmed().isEmpty(); }

// Instants are stored as ISO 8601 text.
Json dateTimeJson(const DateTime &value) { return jsonText(value.toIso8601()); }

// Appends one entry per incomplete item, numbered by its position in the list from 1. Incomplete
// first and third trenches give "Tramo 1" and "Tramo 3", with nothing for a complete second one.
template<typename Entry>
void addIncomplete(QStringList &missing, const QList<Entry> &entries, const QString &name)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries[i].complete())
            missing.append(QStringLiteral("%1 %2").arg(name).arg(i + 1));
    }
}

} // namespace

// ---- enumerations ----

QString enumName(WorkdayType value)
{
    // These names are the exact strings matched in workdayTypeFromName and syncStateFromName. A
    // value outside the enumerators falls through to an empty string.
    switch (value) {
    case WorkdayType::normal: return QStringLiteral("normal");
    case WorkdayType::rain: return QStringLiteral("rain");
    case WorkdayType::holiday: return QStringLiteral("holiday");
    }
    return {};
}

QString enumName(SyncState value)
{
    switch (value) {
    case SyncState::local: return QStringLiteral("local");
    case SyncState::pending: return QStringLiteral("pending");
    case SyncState::synced: return QStringLiteral("synced");
    case SyncState::failed: return QStringLiteral("failed");
    }
    return {};
}

// Parsing goes through enumName, not through these labels.
QString label(WorkdayType value)
{
    switch (value) {
    case WorkdayType::normal: return QStringLiteral("Trabajo");
    case WorkdayType::rain: return QStringLiteral("Lluvia");
    case WorkdayType::holiday: return QStringLiteral("Festivo");
    }
    return {};
}

QString label(SyncState value)
{
    switch (value) {
    case SyncState::local: return QStringLiteral("Guardado local");
    case SyncState::pending: return QStringLiteral("Pendiente de sincronizar");
    case SyncState::synced: return QStringLiteral("Sincronizado");
    case SyncState::failed: return QStringLiteral("Error de sincronización");
    }
    return {};
}

std::optional<WorkdayType> workdayTypeFromName(const QString &name)
{
    // Matches case-sensitively against each listed type's enumName, so "Rain" or " rain" give
    // nullopt and readReport then hands the key to r.fail.
    for (WorkdayType t : kWorkdayTypes) {
        if (enumName(t) == name)
            return t;
    }
    return std::nullopt;
}

std::optional<SyncState> syncStateFromName(const QString &name)
{
    for (SyncState s : kSyncStates) {
        if (enumName(s) == name)
            return s;
    }
    return std::nullopt;
}

// ---- Dig ----

Dig Dig::newTrench(QString id)
{
    Dig d;
    d.id = std::move(id);
    return d;
}

// Same as newTrench apart from the location; every other field keeps the struct defaults.
Dig Dig::newCrossing(QString id)
{
    Dig d;
    d.id = std::move(id);
    d.location = QStringLiteral("Cruce");
    return d;
}

// Written as !(x > 0) so that NaN, as well as zero and negatives, counts as missing. Break-up and
// restoration figures matter only while breaking is set. Breaking true with breakingMeters 0 is
// incomplete, while restored true with breaking false passes whatever restoredMeters holds.
bool Dig::complete() const
{
    if (location.isEmpty() || surface.isEmpty() || !(meters > 0))
        return false;
    if (breaking) {
        if (!(breakingMeters > 0))
            return false;
        if (restored && (!(restoredMeters > 0) || restoredSurface.isEmpty()))
            return false;
    }
    return true;
}

Json Dig::toJson() const
{
    // The writer's argument equals the number of keys added below, here nine.
    return JsonWriter(9)
        .add("id", id)
        .add("location", location)
        .add("surface", surface)
        .add("meters", jsonDecimal(meters))
        .add("breaking", Json(breaking))
        .add("breakingMeters", jsonDecimal(breakingMeters))
        .add("restored", Json(restored))
        .add("restoredMeters", jsonDecimal(restoredMeters))
        .add("restoredSurface", restoredSurface)
        .take();
}

namespace {

// Absent text keys keep the struct defaults, so a missing location reads as "Acera". Missing
// numbers read as 0 and missing flags as false.
template<typename Reader>
Dig readDig(const Reader &r)
{
    Dig d;
    d.id = r.requiredText("id");
    d.location = r.text("location", d.location);
    d.surface = r.text("surface", d.surface);
    d.meters = r.decimal("meters", 0);
    d.breaking = r.boolean("breaking", false);
    d.breakingMeters = r.decimal("breakingMeters", 0);
    d.restored = r.boolean("restored", false);
    d.restoredMeters = r.decimal("restoredMeters", 0);
    d.restoredSurface = r.text("restoredSurface", d.restoredSurface);
    return d;
}

} // namespace

Dig Dig::fromJson(const Json &json, const QString &path) { return readDig(JsonReader(json, path)); }

// ---- ConnectionSegment ----

bool ConnectionSegment::complete() const { return !zone.isEmpty() && !surface.isEmpty() && meters > 0; }

Json ConnectionSegment::toJson() const
{
    return JsonWriter(4).add("id", id).add("zone", zone).add("surface", surface).add("meters", jsonDecimal(meters)).take();
}

namespace {

template<typename Reader>
ConnectionSegment readSegment(const Reader &r)
{
    // Absent zone or surface keep "Zona pública" and "Asfalto".
    ConnectionSegment s;
    s.id = r.requiredText("id");
    s.zone = r.text("zone", s.zone);
    s.surface = r.text("surface", s.surface);
    s.meters = r.decimal("meters", 0);
    return s;
}

} // namespace

ConnectionSegment ConnectionSegment::fromJson(const Json &json, const QString &path) { return readSegment(JsonReader(json, path)); }

// ---- ConnectionWork ----

double ConnectionWork::total() const
{
    if (!performed)
        return 0;
    // Plain sum of segment metres, e.g. 3 and 4.5 give 7.5; segment completeness is not checked
    // here.
    double sum = 0;
    for (const ConnectionSegment &s : segments)
        sum += s.meters;
    return sum;
}

bool ConnectionWork::complete() const
{
    // Client and address must be non-blank in every case. An unperformed connection then needs
    // only its reason and ignores its segments. A performed one needs at least one segment, and
    // every segment complete.
    if (blank(client) || blank(address))
        return false;
    if (!performed)
        return !noConnectionReason.isEmpty();
    if (segments.isEmpty())
        return false;
    for (const ConnectionSegment &s : segments) {
        if (!s.complete())
            return false;
    }
    return true;
}

Json ConnectionWork::toJson() const
{
    return JsonWriter(7)
        .add("id", id)
        .add("client", client)
        .add("address", address)
        .add("performed", Json(performed))
        .add("noConnectionReason", noConnectionReason)
        .add("noConnectionNote", noConnectionNote)
        .add("segments", objectListJson(segments))
        .take();
}

namespace {

template<typename Reader>
ConnectionWork readConnection(const Reader &r)
{
    ConnectionWork c;
    c.id = r.requiredText("id");
    c.client = r.text("client");
    c.address = r.text("address");
    // Unlike the other flags, performed defaults to true when absent.
    c.performed = r.boolean("performed", true);
    // Any other reason text, or any reason on a performed connection, is dropped; with performed
    // false that leaves the reason empty and complete() false.
    const QString reason = r.text("noConnectionReason");
    // A reason only means something for a connection that was not made, and only as an answer.
    if (!c.performed && (reason == QStringLiteral("Sí") || reason == QStringLiteral("No")))
        c.noConnectionReason = reason;
    c.noConnectionNote = r.text("noConnectionNote");
    // The template keyword is needed because Reader is a dependent type; each segment is read with
    // the same reader kind as its parent.
    c.segments = r.template objectList<ConnectionSegment>("segments", readSegment<Reader>);
    return c;
}

} // namespace

ConnectionWork ConnectionWork::fromJson(const Json &json, const QString &path) { return readConnection(JsonReader(json, path)); }

// ---- HourlyWork ----

bool HourlyWork::complete() const { return people > 0 && hours > 0 && !blank(description); }

Json HourlyWork::toJson() const
{
    return JsonWriter(4)
        .add("id", id)
        .add("people", Json(people))
        .add("hours", jsonDecimal(hours))
        .add("description", description)
        .take();
}

namespace {

template<typename Reader>
HourlyWork readHourly(const Reader &r)
{
    HourlyWork h;
    h.id = r.requiredText("id");
    // people is read as an integer, so the fast reader refuses 2.0 here and leaves the document to
    // the general reader.
    h.people = r.integer("people", 0);
    h.hours = r.decimal("hours", 0);
    h.description = r.text("description");
    return h;
}

} // namespace

HourlyWork HourlyWork::fromJson(const Json &json, const QString &path) { return readHourly(JsonReader(json, path)); }

// ---- AsphaltRestoration ----

bool AsphaltRestoration::complete() const
{
    if (location.isEmpty() || surface.isEmpty() || !(meters > 0))
        return false;
    // Overwidth metres are required only while overwidth is set; overwidth false with
    // overwidthMeters 2 is still complete.
    return !overwidth || overwidthMeters > 0;
}

Json AsphaltRestoration::toJson() const
{
    return JsonWriter(6)
        .add("id", id)
        .add("location", location)
        .add("surface", surface)
        .add("meters", jsonDecimal(meters))
        .add("overwidth", Json(overwidth))
        .add("overwidthMeters", jsonDecimal(overwidthMeters))
        .take();
}

namespace {

template<typename Reader>
AsphaltRestoration readAsphalt(const Reader &r)
{
    AsphaltRestoration a;
    a.id = r.requiredText("id");
    // Absent location and surface keep "Acera" and "Grueso".
    a.location = r.text("location", a.location);
    a.surface = r.text("surface", a.surface);
    a.meters = r.decimal("meters", 0);
    a.overwidth = r.boolean("overwidth", false);
    a.overwidthMeters = r.decimal("overwidthMeters", 0);
    return a;
}

} // namespace

AsphaltRestoration AsphaltRestoration::fromJson(const Json &json, const QString &path) { return readAsphalt(JsonReader(json, path)); }

// ---- Incident ----

bool Incident::complete() const { return !service.isEmpty() && !blank(location) && !blank(description); }

Json Incident::toJson() const
{
    return JsonWriter(5)
        .add("id", id)
        .add("service", service)
        .add("location", location)
        .add("description", description)
        .add("files", jsonTextList(files))
        .take();
}

namespace {

template<typename Reader>
Incident readIncident(const Reader &r)
{
    Incident i;
    i.id = r.requiredText("id");
    // A missing service keeps the default. Location and description default to empty, which
    // complete() rejects as blank.
    i.service = r.text("service", i.service);
    i.location = r.text("location");
    i.description = r.text("description");
    i.files = r.textList("files");
    return i;
}

} // namespace

Incident Incident::fromJson(const Json &json, const QString &path) { return readIncident(JsonReader(json, path)); }

// ---- DailyReport ----

DailyReport::DailyReport(QString id_, QString project_, QString dp_, DateTime workDate_)
    : id(std::move(id_)), project(std::move(project_)), dp(std::move(dp_)), workDate(workDate_)
{
}

double DailyReport::trenchMeters() const
{
    double sum = 0;
    for (const Dig &d : trenches)
        sum += d.meters;
    return sum;
}

double DailyReport::crossingMeters() const
{
    double sum = 0;
    for (const Dig &d : crossings)
        sum += d.meters;
    return sum;
}

double DailyReport::breakingMeters() const
{
    // Both trenches and crossings feed this total, as they do restoredMeters below, whereas
    // trenchMeters and crossingMeters keep them apart.
    double sum = 0;
    for (const Dig &d : trenches)
        sum += d.breakingMeters;
    for (const Dig &d : crossings)
        sum += d.breakingMeters;
    return sum;
}

double DailyReport::restoredMeters() const
{
    double sum = 0;
    for (const Dig &d : trenches)
        sum += d.restoredMeters;
    for (const Dig &d : crossings)
        sum += d.restoredMeters;
    return sum;
}

double DailyReport::connectionMeters() const
{
    double sum = 0;
    // Goes through total(), so each connection with performed false adds 0 even when it still has
    // segments.
    for (const ConnectionWork &c : connections)
        sum += c.total();
    return sum;
}

double DailyReport::asphaltRestorationMeters() const
{
    double sum = 0;
    for (const AsphaltRestoration &a : asphaltRestorations)
        sum += a.meters;
    return sum;
}

double DailyReport::asphaltOverwidthMeters() const
{
    double sum = 0;
    for (const AsphaltRestoration &a : asphaltRestorations)
        sum += a.overwidthMeters;
    return sum;
}

double DailyReport::personHours() const
{
    double sum = 0;
    for (const HourlyWork &h : hourly)
        sum += static_cast<double>(h.people) * h.hours;
    return sum;
}

QString DailyReport::reference() const { return referenceFor(id, workDate.localDay()); }

QString DailyReport::referenceFor(const QString &id, QDate day)
{
    // Example: id "ab-12cd-34" becomes "ab12cd34", then "AB12CD". An id with fewer than six
    // characters left is used whole. The year is zero-padded to four digits, and month and day to
    // two.
    QString compact = id;
    compact.remove(QLatin1Char('-'));
    return QStringLiteral("PD-%1%2%3-%4")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(compact.left(6).toUpper());
}

QStringList DailyReport::validate() const
{
    QStringList missing;
    // Project, DP and workers are required only on normal days. The item lists below are checked
    // on rain and holiday days too, so an incomplete trench still makes the list non-empty.
    if (isNormalDay()) {
        if (blank(project))
            missing.append(QStringLiteral("Proyecto"));
        if (blank(dp))
            missing.append(QStringLiteral("Número de DP"));
        if (workers < 1)
            missing.append(QStringLiteral("Trabajadores"));
    }
    addIncomplete(missing, trenches, QStringLiteral("Tramo"));
    addIncomplete(missing, crossings, QStringLiteral("Cruce"));
    addIncomplete(missing, connections, QStringLiteral("Acometida"));
    addIncomplete(missing, hourly, QStringLiteral("Trabajo por horas"));
    addIncomplete(missing, asphaltRestorations, QStringLiteral("Asfalto reposición"));
    addIncomplete(missing, incidents, QStringLiteral("Incidencia"));
    return missing;
}

double DailyReport::provisionalProductiveMeters() const
{
    if (!isNormalDay())
        return 0;
    // The five sums go in the order breaking, connection, crossing, restored, trench; the formula
    // itself belongs to ProductivityRules.
    return ProductivityRules::productiveMeters(breakingMeters(), connectionMeters(), crossingMeters(), restoredMeters(),
                                               trenchMeters());
}

// Only presence is tested, so validated official metres of 0 still replace a positive provisional
// figure.
double DailyReport::productiveMeters() const
{
    if (!isNormalDay())
        return 0;
    // Official metres replace the crew's own figures entirely.
    return validatedOfficialMeters ? *validatedOfficialMeters : provisionalProductiveMeters();
}

QString DailyReport::calculatedLight() const
{
    // Rain and holiday days are black whatever their metres.
    if (!isNormalDay())
        return kLightBlack;
    // Uses the thresholds current at call time, the same ones freezeProductivitySnapshot records.
    return ProductivityRules::lightFor(productiveMeters(), ProductivityRules::redBelow(), ProductivityRules::greenFrom());
}

QString DailyReport::light() const
{
    // A draft always recalculates. A sent report shows the frozen light, or recalculates when none
    // was frozen and submittedLight is empty.
    if (isSent() && !submittedLight.isEmpty())
        return submittedLight;
    return calculatedLight();
}

void DailyReport::freezeProductivitySnapshot()
{
    // Records the light and thresholds read now, so that light() on a sent report no longer
    // follows later changes to ProductivityRules. light() looks at this snapshot only once status
    // is "sent". The formula entry records whether official metres were in force.
    submittedLight = calculatedLight();
    submittedRedBelow = ProductivityRules::redBelow();
    submittedGreenFrom = ProductivityRules::greenFrom();
    submittedFormula = ProductivityRules::frozenFormula(validatedOfficialMeters.has_value());
}

Json DailyReport::toJson() const
{
    // readReport asks for the keys in this same order, which lets FastJsonReader::find match each
    // one on its first step. An absent sentAt is written as null, and a submittedFormula that is
    // not an object as {}.
    return JsonWriter(32)
        .add("id", id)
        .add("crewCode", crewCode)
        .add("project", project)
        .add("dp", dp)
        .add("workDate", dateTimeJson(workDate))
        .add("workers", Json(workers))
        .add("dayType", enumName(dayType))
        .add("noWorkNote", noWorkNote)
        .add("status", status)
        .add("syncState", enumName(syncState))
        .add("trenches", objectListJson(trenches))
        .add("crossings", objectListJson(crossings))
        .add("connections", objectListJson(connections))
        .add("hourly", objectListJson(hourly))
        .add("asphaltRestorations", objectListJson(asphaltRestorations))
        .add("other", other)
        .add("media", jsonTextList(media))
        .add("incidents", objectListJson(incidents))
        .add("createdAt", dateTimeJson(createdAt))
        .add("updatedAt", dateTimeJson(updatedAt))
        .add("sentAt", sentAt ? dateTimeJson(*sentAt) : Json(nullptr))
        .add("cloudRevision", Json(cloudRevision))
        .add("validatedOfficialMeters", jsonOptionalDecimal(validatedOfficialMeters))
        .add("validatedOfficialReference", validatedOfficialReference)
        .add("validatedOfficialId", validatedOfficialId)
        .add("submittedLight", submittedLight)
        .add("submittedRedBelow", jsonOptionalDecimal(submittedRedBelow))
        .add("submittedGreenFrom", jsonOptionalDecimal(submittedGreenFrom))
        .add("submittedFormula", submittedFormula.is_object() ? submittedFormula : Json::object())
        .add("syncError", syncError)
        .add("correctionStatus", correctionStatus)
        .add("correctionReason", correctionReason)
        .take();
}

namespace {

template<typename Reader>
DailyReport readReport(const Reader &r)
{
    DailyReport d;
    d.id = r.requiredText("id");
    d.crewCode = r.text("crewCode", d.crewCode);
    d.project = r.text("project");
    d.dp = r.text("dp");
    d.workDate = r.requiredDateTime("workDate");
    // Absent workers read as 5, the same as the member default.
    d.workers = r.integer("workers", 5);
    const QString dayTypes = QStringLiteral("«normal», «rain» o «holiday»");
    // choice gives nullopt when the key is absent, leaving the default normal. An unrecognised
    // name goes to r.fail with the same list of accepted names.
    if (const std::optional<QString> name = r.choice("dayType", dayTypes)) {
        const auto type = workdayTypeFromName(*name);
        if (!type)
            r.fail("dayType", dayTypes);
        d.dayType = *type;
    }
    d.noWorkNote = r.text("noWorkNote");
    d.status = r.text("status", d.status);
    const QString syncStates = QStringLiteral("«local», «pending», «synced» o «failed»");
    if (const std::optional<QString> name = r.choice("syncState", syncStates)) {
        const auto state = syncStateFromName(*name);
        if (!state)
            r.fail("syncState", syncStates);
        d.syncState = *state;
    }
    d.trenches = r.template objectList<Dig>("trenches", readDig<Reader>);
    d.crossings = r.template objectList<Dig>("crossings", readDig<Reader>);
    d.connections = r.template objectList<ConnectionWork>("connections", readConnection<Reader>);
    d.hourly = r.template objectList<HourlyWork>("hourly", readHourly<Reader>);
    d.asphaltRestorations = r.template objectList<AsphaltRestoration>("asphaltRestorations", readAsphalt<Reader>);
    d.other = r.text("other");
    d.media = r.textList("media");
    d.incidents = r.template objectList<Incident>("incidents", readIncident<Reader>);

    // Neither timestamp fails the read. When lenientDateTime gives nothing, createdAt takes the
    // current time, and updatedAt takes createdAt, or that same current time when both are
    // missing.
    const std::optional<DateTime> created = r.lenientDateTime("createdAt");
    const std::optional<DateTime> updated = r.lenientDateTime("updatedAt");
    if (!created || !updated) {
        // now is read once, so both fields fall back to the same instant.
        const DateTime now = DateTime::nowLocal();
        d.createdAt = created.value_or(now);
        d.updatedAt = updated.value_or(created.value_or(now));
    } else {
        d.createdAt = *created;
        d.updatedAt = *updated;
    }
    d.sentAt = r.lenientDateTime("sentAt");

    // truncatedInteger accepts a fractional revision rather than refusing it.
    d.cloudRevision = r.truncatedInteger("cloudRevision", 0);
    d.validatedOfficialMeters = r.optionalDecimal("validatedOfficialMeters");
    d.validatedOfficialReference = r.text("validatedOfficialReference");
    d.validatedOfficialId = r.text("validatedOfficialId");
    d.submittedLight = r.text("submittedLight");
    d.submittedRedBelow = r.optionalDecimal("submittedRedBelow");
    d.submittedGreenFrom = r.optionalDecimal("submittedGreenFrom");
    d.submittedFormula = r.object("submittedFormula");
    d.syncError = r.text("syncError");
    d.correctionStatus = r.text("correctionStatus");
    d.correctionReason = r.text("correctionReason");
    return d;
}

} // namespace

DailyReport DailyReport::fromJson(const Json &json) { return readReport(JsonReader(json)); }

// The capacity test below adds kFastReadPadding to the text size, so this padding must cover what
// simdjson may read past the end.
static_assert(DailyReport::kFastReadPadding >= simdjson::SIMDJSON_PADDING);

std::optional<DailyReport> DailyReport::tryFromJsonUtf8(std::string_view utf8, std::size_t capacity)
{
    // One parser per thread: it keeps its buffers between documents.
    thread_local simdjson::dom::parser parser;
    // With room for the padding, the caller's buffer is parsed in place. Otherwise parse copies
    // the text into a padded buffer of its own (realloc_if_needed). The default capacity of 0
    // always takes the copying branch.
    const auto document = capacity >= utf8.size() + kFastReadPadding
        ? parser.parse(simdjson::padded_string_view(utf8.data(), utf8.size(), capacity))
        : parser.parse(utf8.data(), utf8.size(), true);
    // Any simdjson error is left for the general reader to report.
    if (document.error())
        return std::nullopt;
    try {
        const FastJsonReader r(document.value_unsafe());
        DailyReport d = readReport(r);
        // finish runs after every key has been read, since it compares the members found with the
        // members present.
        r.finish();
        return d;
    } catch (const FastJsonReader::Undecided &) {
        return std::nullopt;
    }
}

bool DailyReport::sameContentAs(const DailyReport &other) const
{
    // Both copies get the same fixed bookkeeping values before the defaulted == compares the rest.
    // A synced copy at revision 7 thus equals its local copy at revision 0 with a different
    // updatedAt.
    DailyReport a = *this;
    DailyReport b = other;
    for (DailyReport *r : {&a, &b}) {
        r->syncState = SyncState::local;
        r->syncError.clear();
        r->cloudRevision = 0;
        r->updatedAt = DateTime();
    }
    return a == b;
}

QString DailyReport::toJsonText() const { return dumpJsonText(toJson()); }

DailyReport DailyReport::fromJsonText(const QString &text)
{
    // Passes no capacity, so the fast path copies into a padded buffer. When it declines, the
    // general parser runs on the same text, and its errors, not the fast reader's, reach the
    // caller.
    const QByteArray utf8 = text.toUtf8();
    if (std::optional<DailyReport> read = tryFromJsonUtf8(std::string_view(utf8.constData(), std::size_t(utf8.size()))))
        return std::move(*read);
    return fromJson(parseJsonText(text));
}

} // namespace zendrel
