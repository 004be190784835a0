#pragma once

#include "common/date_time.h"
#include "features/reports/domain/json_reader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>

namespace zendrel {

enum class WorkdayType { normal, rain, holiday };
enum class SyncState { local, pending, synced, failed };

inline constexpr std::array<WorkdayType, 3> kWorkdayTypes{WorkdayType::normal, WorkdayType::rain, WorkdayType::holiday};
inline constexpr std::array<SyncState, 4> kSyncStates{SyncState::local, SyncState::pending, SyncState::synced,
                                                      SyncState::failed};

// The name is the JSON (and backend) form; the label is what the editor shows.
QString enumName(WorkdayType value);
QString enumName(SyncState value);
QString label(WorkdayType value); // "Trabajo", "Lluvia", "Festivo"
QString label(SyncState value);   // "Guardado local", ...
std::optional<WorkdayType> workdayTypeFromName(const QString &name);
std::optional<SyncState> syncStateFromName(const QString &name);

// One trench section or one street crossing.
struct Dig {
    QString id{};
    QString location = QStringLiteral("Acera");
    QString surface = QStringLiteral("Asfalto");
    double meters = 0;
    bool breaking = false;
    double breakingMeters = 0;
    bool restored = false;
    double restoredMeters = 0;
    QString restoredSurface = QStringLiteral("Asfalto");

    static Dig newTrench(QString id);
    static Dig newCrossing(QString id); // location "Cruce"

    bool complete() const;
    nlohmann::ordered_json toJson() const;
    static Dig fromJson(const nlohmann::ordered_json &json, const QString &path = {});
    bool operator==(const Dig &) const = default;
};

struct ConnectionSegment {
    QString id{};
    QString zone = QStringLiteral("Zona pública");
    QString surface = QStringLiteral("Asfalto");
    double meters = 0;

    bool complete() const;
    nlohmann::ordered_json toJson() const;
    static ConnectionSegment fromJson(const nlohmann::ordered_json &json, const QString &path = {});
    bool operator==(const ConnectionSegment &) const = default;
};

// One customer connection ("acometida").
struct ConnectionWork {
    QString id{};
    QString client{};
    QString address{};
    bool performed = true;
    QString noConnectionReason{}; // "Sí" or "No" when not performed, else ""
    QString noConnectionNote{};
    QList<ConnectionSegment> segments{};

    // 0 when not performed, whatever segments remain.
    double total() const;
    bool complete() const;
    nlohmann::ordered_json toJson() const;
    static ConnectionWork fromJson(const nlohmann::ordered_json &json, const QString &path = {});
    bool operator==(const ConnectionWork &) const = default;
};

struct HourlyWork {
    QString id{};
    std::int64_t people = 0;
    double hours = 0;
    QString description{};

    bool complete() const;
    nlohmann::ordered_json toJson() const;
    static HourlyWork fromJson(const nlohmann::ordered_json &json, const QString &path = {});
    bool operator==(const HourlyWork &) const = default;
};

struct AsphaltRestoration {
    QString id{};
    QString location = QStringLiteral("Acera");
    QString surface = QStringLiteral("Grueso");
    double meters = 0;
    bool overwidth = false;
    double overwidthMeters = 0;

    bool complete() const;
    nlohmann::ordered_json toJson() const;
    static AsphaltRestoration fromJson(const nlohmann::ordered_json &json, const QString &path = {});
    bool operator==(const AsphaltRestoration &) const = default;
};

struct Incident {
    QString id{};
    QString service = QStringLiteral("Fibra / telecomunicaciones");
    QString location{};
    QString description{};
    QStringList files{};

    bool complete() const;
    nlohmann::ordered_json toJson() const;
    static Incident fromJson(const nlohmann::ordered_json &json, const QString &path = {});
    bool operator==(const Incident &) const = default;
};

// One crew's work report for one project, DP and day: a plain value that screens edit in place
// and hand to the store and the synchronisation. Its JSON form is the only serialised form.
class DailyReport {
public:
    // Only for containers; a real report always has an id, project, DP and work date.
    DailyReport() = default;
    // createdAt and updatedAt take the current local time.
    DailyReport(QString id, QString project, QString dp, DateTime workDate);

    QString id{};
    QString crewCode = QStringLiteral("GRUPO-01");
    QString project{};
    QString dp{};
    DateTime workDate;
    std::int64_t workers = 5;
    WorkdayType dayType = WorkdayType::normal;
    QString noWorkNote{};
    QString status = QStringLiteral("draft"); // "draft" or "sent"
    SyncState syncState = SyncState::local;
    QList<Dig> trenches{};
    QList<Dig> crossings{};
    QList<ConnectionWork> connections{};
    QList<HourlyWork> hourly{};
    QList<AsphaltRestoration> asphaltRestorations{};
    QString other{};
    QStringList media{};
    QList<Incident> incidents{};
    DateTime createdAt = DateTime::nowLocal();
    DateTime updatedAt = createdAt;
    std::optional<DateTime> sentAt;
    std::int64_t cloudRevision = 0; // 0: never stored in the backend
    std::optional<double> validatedOfficialMeters;
    QString validatedOfficialReference{};
    QString validatedOfficialId{};
    QString submittedLight{};
    std::optional<double> submittedRedBelow;
    std::optional<double> submittedGreenFrom;
    nlohmann::ordered_json submittedFormula = nlohmann::ordered_json::object();
    QString syncError{};
    QString correctionStatus{}; // "", "requested", "corrected"; the backend may say "none"
    QString correctionReason{};

    bool isSent() const { return status == QLatin1String("sent"); }
    bool isNormalDay() const { return dayType == WorkdayType::normal; }

    // Sums of the stored values; no flag is consulted.
    double trenchMeters() const;
    double crossingMeters() const;
    double breakingMeters() const;
    double restoredMeters() const;
    double connectionMeters() const;
    double asphaltRestorationMeters() const;
    double asphaltOverwidthMeters() const;
    double personHours() const;

    // "PD-YYYYMMDD-XXXXXX": work date and the first six characters of the id without dashes.
    QString reference() const;
    static QString referenceFor(const QString &id, QDate workDay);

    // Missing items in display order; empty when the report may be sent.
    QStringList validate() const;

    // Productive metres and colours on the current ProductivityRules, unless frozen at sending.
    double provisionalProductiveMeters() const;
    double productiveMeters() const;
    QString calculatedLight() const;
    QString light() const;
    void freezeProductivitySnapshot();

    nlohmann::ordered_json toJson() const;
    // Throws JsonReadError naming the key that is missing or of the wrong kind.
    static DailyReport fromJson(const nlohmann::ordered_json &json);
    // Compact JSON text, as stored in the local database and in backups.
    QString toJsonText() const;
    static DailyReport fromJsonText(const QString &text);
    // The report in UTF-8 JSON text read by the fast reader, or nothing when the general reader
    // must decide (any error, a document the two parsers might read differently). `capacity`, the
    // bytes readable from `utf8.data()`, spares a copy when it leaves simdjson's padding.
    static std::optional<DailyReport> tryFromJsonUtf8(std::string_view utf8, std::size_t capacity = 0);
    static constexpr std::size_t kFastReadPadding = 64;

    // Instants compare by time (DateTime's rule); the formula by JSON value.
    bool operator==(const DailyReport &) const = default;
    // Equal apart from the synchronisation bookkeeping (syncState, syncError, cloudRevision) and
    // updatedAt: the same work, whatever the device knows about where it has been stored.
    bool sameContentAs(const DailyReport &other) const;
};

} // namespace zendrel
