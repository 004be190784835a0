/*
 * Pushes reports to the backend's daily_reports table, uploads their media to storage, and pulls
 * reports back. A push checks the session and resolves the crew id. It reads the existing row and
 * saves through saveRow under a revision check, saving again without the newer columns when the
 * backend rejects them. It then uploads each media file and upserts its media_files row, updating
 * the report's cloudRevision in place. Pulls read rows not soft-deleted, page by page, and rebuild
 * each report from its stored payload overlaid with the row's office-owned columns. Revision
 * mismatches and taken ids are raised as ReportSyncConflict.
 */
#include "core/sync/report_sync_service.h"

#include "common/errors.h"
#include "features/reports/data/report_media_folder.h"
#include "platform/supabase/supabase_client.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <array>

namespace zendrel {

namespace {

using Json = nlohmann::ordered_json;

const QString kReports = QStringLiteral("daily_reports");

// Columns an older backend does not have; a save that it refuses for one of them is made again
// without all of them.
constexpr std::array kNewerColumns{"asphalt_restoration_meters", "asphalt_overwidth_meters", "productivity_red_below",
                                   "productivity_green_from",    "productivity_formula",     "correction_status",
                                   "correction_reason"};

std::string utf8(const QString &text) { return text.toStdString(); }
// Empty text is stored as null, not as an empty string.
Json textOrNull(const QString &text) { return text.isEmpty() ? Json() : Json(utf8(text)); }
Json numberOrNull(const std::optional<double> &value) { return value ? Json(*value) : Json(); }

// A column of a row, null when the row lacks it (an older backend) or holds null.
Json field(const Json &row, const char *column)
{
    const auto it = row.find(column);
    return it == row.end() ? Json() : *it;
}

QString textField(const Json &row, const char *column)
{
    const Json value = field(row, column);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// A missing or non-numeric revision reads as 0, which saveRow treats as a row with no revision.
std::int64_t revisionOf(const Json &row)
{
    const Json value = field(row, "revision");
    return value.is_number() ? value.get<std::int64_t>() : 0;
}

// A missing key and a null value count the same.
bool hasValue(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

[[noreturn]] void modifiedElsewhere()
{
    throw ReportSyncConflict(QStringLiteral("El parte fue modificado desde otro dispositivo. No se ha sobrescrito "
                                            "ningún dato; revisa el conflicto desde oficina."));
}

[[noreturn]] void newerVersionExists()
{
    throw ReportSyncConflict(QStringLiteral("Conflicto de sincronización: existe una versión más reciente."));
}

// Fails with AuthError before any request is made when nobody is signed in.
QString signedInUser(const SupabaseClient &client)
{
    if (!client.auth().isSignedIn())
        throw AuthError(QStringLiteral("Sesión no iniciada"));
    return client.auth().userId();
}

// The profile's own crew id wins. Otherwise the crew is looked up by its normalised code, and only
// non-workers may create it when absent.
QCoro::Task<QString> resolveCrewId(std::shared_ptr<SupabaseClient> client, QString crewCode, AccessProfile profile)
{
    if (profile.crewId() && !profile.crewId()->isEmpty())
        co_return *profile.crewId();
    const QString code = crewCode.trimmed().toUpper();
    const Json found = co_await client->from(QStringLiteral("crews"))
                           .select(QStringLiteral("id"))
                           .eq(QStringLiteral("code"), code)
                           .maybeSingle()
                           .execute();
    if (found.is_object())
        co_return textField(found, "id");
    if (profile.isWorker())
        throw AppError(QStringLiteral("El trabajador no tiene una cuadrilla asignada."));
    // A created crew uses the code as its name too.
    Json crew = Json::object();
    crew["code"] = utf8(code);
    crew["name"] = utf8(code);
    const Json created = co_await client->from(QStringLiteral("crews"))
                             .insert(std::move(crew))
                             .select(QStringLiteral("id"))
                             .single()
                             .execute();
    co_return textField(created, "id");
}

// The row's values as a push writes them, without the insert-only columns and the revision.
Json rowValues(const DailyReport &report, const QString &crewId, const QString &crewCode, const Json &payload)
{
    Json row = Json::object();
    row["id"] = utf8(report.id);
    row["crew_id"] = utf8(crewId);
    row["crew_code"] = utf8(crewCode);
    row["project_name"] = utf8(report.project);
    row["dp_code"] = utf8(report.dp);
    // Takes the text before 'T' of the local ISO timestamp, so the stored work date is the local
    // calendar day rather than the UTC one.
    row["work_date"] = utf8(report.workDate.toLocal().toIso8601().section(QLatin1Char('T'), 0, 0));
    row["workers"] = report.workers;
    row["workday_type"] = utf8(enumName(report.dayType));
    row["no_work_note"] = utf8(report.noWorkNote);
    row["status"] = utf8(report.status);
    row["productivity_light"] = utf8(report.light().toLower());
    row["productivity_red_below"] = numberOrNull(report.submittedRedBelow);
    row["productivity_green_from"] = numberOrNull(report.submittedGreenFrom);
    row["productivity_formula"] = report.submittedFormula;
    row["trench_meters"] = report.trenchMeters();
    row["crossing_meters"] = report.crossingMeters();
    row["connection_meters"] = report.connectionMeters();
    row["breaking_meters"] = report.breakingMeters();
    row["restored_meters"] = report.restoredMeters();
    row["asphalt_restoration_meters"] = report.asphaltRestorationMeters();
    row["asphalt_overwidth_meters"] = report.asphaltOverwidthMeters();
    row["person_hours"] = report.personHours();
    row["productive_meters"] = report.productiveMeters();
    row["provisional_productive_meters"] = report.provisionalProductiveMeters();
    row["payload"] = payload;
    row["official_measurement_id"] = textOrNull(report.validatedOfficialId);
    row["official_reference"] = textOrNull(report.validatedOfficialReference);
    row["validated_productive_meters"] = numberOrNull(report.validatedOfficialMeters);
    row["submitted_at"] = report.sentAt ? Json(utf8(report.sentAt->toUtc().toIso8601())) : Json();
    // An empty correction status is written as "none".
    row["correction_status"] = report.correctionStatus.isEmpty() ? std::string("none") : utf8(report.correctionStatus);
    row["correction_reason"] = textOrNull(report.correctionReason);
    row["client_updated_at"] = utf8(report.updatedAt.toUtc().toIso8601());
    return row;
}

// 23505 is the PostgreSQL code for a unique violation.
bool isUniqueViolation(const BackendError &e) { return e.code() == QLatin1String("23505"); }

// Decided by the message alone: any backend error naming one of these column prefixes triggers the
// save without the newer columns.
bool mentionsNewerColumns(const BackendError &e)
{
    const QString &m = e.message();
    return m.contains(QLatin1String("asphalt_")) || m.contains(QLatin1String("productivity_"))
           || m.contains(QLatin1String("correction_"));
}

// Inserts the row, or updates it under the revision it was read at. Returns the row's revision
// afterwards (the local one when a worker's push writes nothing).
QCoro::Task<std::int64_t> saveRow(std::shared_ptr<SupabaseClient> client, Json values, Json existing,
                                  std::int64_t localRevision, QString userId, bool worker)
{
    const QString id = QString::fromStdString(values.at("id").get<std::string>());
    // No row yet: insert it as revision 1, stamped with its creator and creation time.
    if (!existing.is_object()) {
        values["created_by"] = utf8(userId);
        values["created_at"] = utf8(DateTime::nowUtc().toIso8601());
        values["revision"] = 1;
        // The flag carries the outcome out of the handler, because C++ does not allow co_await
        // inside a catch block.
        bool taken = false;
        try {
            co_await client->from(kReports).insert(std::move(values)).execute();
        } catch (const BackendError &e) {
            if (!isUniqueViolation(e))
                throw;
            taken = true;
        }
        if (taken) {
            // The id exists without this user having seen it: written in between, or hidden
            // from this user (the office deleted it). It is not overwritten either way; the
            // report stays here, failed, and a later push meets the same answer.
            const Json now = co_await client->from(kReports)
                                 .select(QStringLiteral("id"))
                                 .eq(QStringLiteral("id"), id)
                                 .maybeSingle()
                                 .execute();
            // If the row is visible now, it was written in between; if it is still invisible, it
            // is hidden from this user.
            if (now.is_object())
                newerVersionExists();
            modifiedElsewhere();
        }
        co_return 1;
    }

    // A worker cannot change what the cloud holds as sent unless the office asked for a
    // correction: the push writes nothing and goes on with the files.
    if (worker && field(existing, "status") != Json("draft") && field(existing, "correction_status") != Json("requested"))
        co_return localRevision;

    // localRevision 0 means this copy never learnt a cloud revision, so no match is required.
    // Example: local 3 against cloud 4 raises a conflict; local 3 against cloud 3 writes revision
    // 4, filtered on revision 3.
    const std::int64_t cloud = revisionOf(existing);
    if (localRevision > 0 && cloud != localRevision)
        modifiedElsewhere();
    values["revision"] = cloud + 1;
    PostgrestQuery query = client->from(kReports);
    query.update(std::move(values)).eq(QStringLiteral("id"), id);
    // A row without a revision is updated on its id alone.
    if (cloud > 0)
        query.eq(QStringLiteral("revision"), static_cast<long long>(cloud));
    const Json rows = co_await query.select(QStringLiteral("revision")).execute();
    // No row returned means the revision filter matched nothing: another write raised the revision
    // between the read and the update.
    if (!rows.is_array() || rows.empty())
        newerVersionExists();
    co_return revisionOf(rows.front());
}

// found is false when no regular file exists at the path; a non-empty error means the file exists
// but could not be read.
struct FileRead {
    bool found = false;
    QByteArray bytes;
    QString error;
};

FileRead readFile(const QString &path)
{
    FileRead read;
    // A missing path or a directory both count as not found.
    if (!QFileInfo(path).isFile())
        return read;
    read.found = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = file.errorString();
        return read;
    }
    read.bytes = file.readAll();
    // readAll does not fail by itself, so the device error is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        read.error = file.errorString();
    return read;
}

struct MediaFile {
    QString localPath;
    QString incidentId; // empty for the report's own media
};

// Two files of one parent whose names reduce to the same object name (the same name in two
// folders, or names that differ only in replaced characters) would overwrite each other: the
// later one in list order gets "-2", "-3", ... before its extension. The same file listed twice
// is one object.
class ObjectPaths {
public:
    // Empty when this local file already has its object in this push.
    QString claim(const QString &userId, const QString &reportId, const QString &parentId, const QString &localPath)
    {
        // Example: "a/photo.jpg" then "b/photo.jpg" under one parent give "photo.jpg" and
        // "photo-2.jpg". A name without a dot, or whose only dot is first, gets the suffix at its
        // end.
        const QString name = ReportMediaFolder::fileNameOf(localPath);
        QString path = ReportSyncService::objectPath(userId, reportId, parentId, name);
        for (int n = 2; m_owner.contains(path); ++n) {
            if (m_owner.value(path) == localPath)
                return {};
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            const QString numbered = dot > 0 ? name.left(dot) + QStringLiteral("-%1").arg(n) + name.mid(dot)
                                             : name + QStringLiteral("-%1").arg(n);
            path = ReportSyncService::objectPath(userId, reportId, parentId, numbered);
        }
        m_owner.insert(path, localPath);
        return path;
    }

private:
    // Maps each claimed object path to the local file that owns it.
    QHash<QString, QString> m_owner;
};

QCoro::Task<> uploadFiles(std::shared_ptr<SupabaseClient> client, DailyReport report, QString userId)
{
    // The report's own media come first, then each incident's files; this order decides which file
    // gets a numbered name.
    QList<MediaFile> files;
    for (const QString &path : std::as_const(report.media))
        files.append({path, {}});
    for (const Incident &incident : std::as_const(report.incidents)) {
        for (const QString &path : incident.files)
            files.append({path, incident.id});
    }

    ObjectPaths paths;
    const QMimeDatabase mimeTypes;
    for (const MediaFile &file : std::as_const(files)) {
        const QString name = ReportMediaFolder::fileNameOf(file.localPath);
        // Videos are large: read off the calling thread.
        FileRead read = co_await QtConcurrent::run(readFile, file.localPath);
        // A missing or unreadable file stops the remaining uploads. The row is already saved and
        // the push fails.
        if (!read.found)
            throw AppError(QStringLiteral("Falta el archivo %1. El parte queda pendiente y no se marcará como sincronizado.")
                               .arg(name));
        if (!read.error.isEmpty())
            throw StorageError(QStringLiteral("No se pudo leer el archivo %1: %2").arg(name, read.error));

        const bool incident = !file.incidentId.isEmpty();
        const QString objectPath =
            paths.claim(userId, report.id, incident ? file.incidentId : QStringLiteral("report"), file.localPath);
        // An empty path means this local file was already uploaded in this push.
        if (objectPath.isEmpty())
            continue;
        // The size is taken before the bytes are moved into the upload.
        const qint64 size = read.bytes.size();
        co_await client->storage(QString::fromLatin1(ReportSyncService::mediaBucket))
            .upload(objectPath, std::move(read.bytes),
                    mimeTypes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name(), true);
        Json row = Json::object();
        row["report_id"] = utf8(report.id);
        row["incident_id"] = incident ? Json(utf8(file.incidentId)) : Json();
        row["uploaded_by"] = utf8(userId);
        row["parent_type"] = incident ? "incident" : "report";
        row["object_path"] = utf8(objectPath);
        row["original_name"] = utf8(name);
        row["size_bytes"] = size;
        // Upserting on object_path makes a repeated push update the file's row instead of adding
        // another.
        co_await client->from(QStringLiteral("media_files")).upsert(row, QStringLiteral("object_path")).execute();
    }
}

QCoro::Task<> pushReport(std::shared_ptr<SupabaseClient> client, DailyReport &report, AccessProfile profile)
{
    const QString userId = signedInUser(*client);
    const QString crewId = co_await resolveCrewId(client, report.crewCode, profile);
    // A worker's own crew code overrides the one written on the report.
    const QString crewCode =
        profile.isWorker() && profile.crewCode() && !profile.crewCode()->isEmpty() ? *profile.crewCode() : report.crewCode;
    // The payload is stored marked as synced, with the crew code that was used.
    Json payload = report.toJson();
    payload["syncState"] = utf8(enumName(SyncState::synced));
    payload["crewCode"] = utf8(crewCode);

    // maybeSingle yields a non-object when no row has this id, which saveRow takes as "insert".
    const Json existing = co_await client->from(kReports)
                              .select(QStringLiteral("*"))
                              .eq(QStringLiteral("id"), report.id)
                              .maybeSingle()
                              .execute();
    // Passed by copy to the first save so that the retry can still strip the newer columns.
    Json values = rowValues(report, crewId, crewCode, payload);
    bool olderBackend = false;
    try {
        report.cloudRevision =
            co_await saveRow(client, values, existing, report.cloudRevision, userId, profile.isWorker());
    } catch (const BackendError &e) {
        if (!mentionsNewerColumns(e))
            throw;
        olderBackend = true;
    }
    // The retry runs outside the handler for the same co_await rule; a second failure is raised as
    // it is.
    if (olderBackend) {
        for (const char *column : kNewerColumns)
            values.erase(column);
        report.cloudRevision =
            co_await saveRow(client, std::move(values), existing, report.cloudRevision, userId, profile.isWorker());
    }

    // Files go up only after the row is saved, using the report with its new cloudRevision.
    co_await uploadFiles(client, report, userId);
}

// Fetches pageSize rows per request and stops at the first short page. When the total is an exact
// multiple of pageSize, one last request returns nothing.
QCoro::Task<QList<DailyReport>> pullAll(std::shared_ptr<SupabaseClient> client)
{
    QList<DailyReport> reports;
    for (qint64 page = 0;; ++page) {
        // range takes inclusive bounds: page 1 covers pageSize to 2 × pageSize − 1.
        const qint64 from = page * ReportSyncService::pageSize;
        // The id breaks ties of the work date, so that rows do not move between pages.
        const Json rows = co_await client->from(kReports)
                              .select(QStringLiteral("*"))
                              .isNull(QStringLiteral("deleted_at"))
                              .order(QStringLiteral("work_date"), true, true)
                              .order(QStringLiteral("id"))
                              .range(from, from + ReportSyncService::pageSize - 1)
                              .execute();
        for (const Json &row : rows)
            reports.append(ReportSyncService::reportFromRow(row));
        if (rows.size() < std::size_t(ReportSyncService::pageSize))
            break;
    }
    co_return reports;
}

// Yields nullopt when the id is unknown or the row is soft-deleted.
QCoro::Task<std::optional<DailyReport>> pullReport(std::shared_ptr<SupabaseClient> client, QString id)
{
    const Json row = co_await client->from(kReports)
                         .select(QStringLiteral("*"))
                         .eq(QStringLiteral("id"), id)
                         .isNull(QStringLiteral("deleted_at"))
                         .maybeSingle()
                         .execute();
    if (!row.is_object())
        co_return std::nullopt;
    co_return ReportSyncService::reportFromRow(row);
}

// Deletion goes through a server-side function, not a direct delete on the table.
QCoro::Task<> deleteReport(std::shared_ptr<SupabaseClient> client, QString id)
{
    Json args = Json::object();
    args["target_report_id"] = utf8(id);
    co_await client->rpc(QStringLiteral("admin_delete_report"), std::move(args));
}

// Turns the lower-case column value into the capitalised word; any other value gives empty text.
QString lightWord(const QString &columnValue)
{
    if (columnValue == QLatin1String("verde"))
        return QStringLiteral("Verde");
    if (columnValue == QLatin1String("amarillo"))
        return QStringLiteral("Amarillo");
    if (columnValue == QLatin1String("negro"))
        return QStringLiteral("Negro");
    if (columnValue == QLatin1String("rojo"))
        return QStringLiteral("Rojo");
    return {};
}

} // namespace

ReportSyncService::ReportSyncService(std::shared_ptr<SupabaseClient> client) : m_client(std::move(client)) {}

QCoro::Task<> ReportSyncService::push(DailyReport &report, AccessProfile profile) const
{
    return pushReport(m_client, report, std::move(profile));
}

QCoro::Task<QList<DailyReport>> ReportSyncService::pull() const { return pullAll(m_client); }

QCoro::Task<std::optional<DailyReport>> ReportSyncService::pullOne(QString id) const
{
    return pullReport(m_client, std::move(id));
}

QCoro::Task<> ReportSyncService::deleteAsOffice(QString id) const { return deleteReport(m_client, std::move(id)); }

DailyReport ReportSyncService::reportFromRow(const Json &row)
{
    const QString id = textField(row, "id");
    const Json stored = field(row, "payload");
    // A row whose payload is not an object cannot be rebuilt and is refused with its id.
    if (!stored.is_object())
        throw FormatError(QStringLiteral("El parte %1 de la nube no tiene contenido legible.").arg(id));
    Json p = stored;
    // Pulled reports are always marked synced, and the office's validation columns replace
    // whatever the payload held.
    p["syncState"] = utf8(enumName(SyncState::synced));
    p["validatedOfficialMeters"] = field(row, "validated_productive_meters");
    p["validatedOfficialReference"] = utf8(textField(row, "official_reference"));
    p["validatedOfficialId"] = utf8(textField(row, "official_measurement_id"));
    // The submitted light, thresholds and formula come from the columns only when the payload
    // lacks them.
    if (!hasValue(p, "submittedLight"))
        p["submittedLight"] = utf8(lightWord(textField(row, "productivity_light")));
    if (!hasValue(p, "submittedRedBelow"))
        p["submittedRedBelow"] = field(row, "productivity_red_below");
    if (!hasValue(p, "submittedGreenFrom"))
        p["submittedGreenFrom"] = field(row, "productivity_green_from");
    if (!hasValue(p, "submittedFormula")) {
        const Json formula = field(row, "productivity_formula");
        // A null formula column becomes an empty object.
        p["submittedFormula"] = formula.is_null() ? Json::object() : formula;
    }
    // The office's workflow state in the row wins over the payload.
    p["correctionStatus"] = utf8(textField(row, "correction_status"));
    p["correctionReason"] = utf8(textField(row, "correction_reason"));
    p["cloudRevision"] = revisionOf(row);
    // The first present of these timestamps becomes updatedAt; if none is present, the payload's
    // own value stays.
    for (const char *column : {"client_updated_at", "updated_at", "created_at"}) {
        if (hasValue(row, column)) {
            p["updatedAt"] = field(row, column);
            break;
        }
    }
    // Parse failures are raised as FormatError carrying the report id.
    try {
        return DailyReport::fromJson(p);
    } catch (const std::exception &e) {
        throw FormatError(QStringLiteral("El parte %1 de la nube no se puede leer: %2").arg(id, errorText(e)));
    }
}

QString ReportSyncService::objectPath(const QString &userId, const QString &reportId, const QString &parentId,
                                      const QString &fileName)
{
    // Each code point other than an ASCII letter, a digit, '.', '_' or '-' becomes '_', so "foto
    // año.jpg" becomes "foto_a_o.jpg". This is why two different names can map to one object.
    QString safe;
    safe.reserve(fileName.size());
    for (const char32_t u : fileName.toUcs4()) {
        const bool allowed = (u >= U'A' && u <= U'Z') || (u >= U'a' && u <= U'z') || (u >= U'0' && u <= U'9')
                             || u == U'.' || u == U'_' || u == U'-';
        // Only ASCII code points are kept, so narrowing them to char16_t loses nothing.
        safe.append(allowed ? QChar(char16_t(u)) : QChar(u'_'));
    }
    // Objects are laid out as user, report, parent ("report" or the incident id), then the
    // sanitised file name.
    return userId + QLatin1Char('/') + reportId + QLatin1Char('/') + parentId + QLatin1Char('/') + safe;
}

} // namespace zendrel
