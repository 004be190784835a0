#pragma once

#include "common/date_time.h"
#include "features/reports/domain/json_reader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>

namespace zendrel {

// Vocabularies of the line editor and the reconciliation, in display order.
const QStringList &officialCategories(); // "Zanja", "Cruce", ..., "Otro"
const QStringList &officialUnits();      // "m", "m²", ..., "día"
const QStringList &officialSurfaces();   // "" (shown as "No procede"), "Asfalto", ...

inline const QString kHourlyCategory = QStringLiteral("Trabajo por horas");
// Unit under which hourly lines are stored in the backend and compared.
inline const QString kPersonHoursUnit = QStringLiteral("h-persona");
// Zone that marks the lines made by the proportional distribution.
inline const QString kProportionalZone = QStringLiteral("Distribución proporcional");

// One line item ("partida") of an official measurement.
struct OfficialLine {
    QString id{};
    QString category = QStringLiteral("Otro");
    QString description{};
    QString surface{};
    QString zone{};
    QString unit = QStringLiteral("ud");
    QString dailyReportId{}; // "" when not linked
    double quantity = 0;   // not used by hourly lines
    double hours = 0;      // hourly lines only: hours per person
    std::int64_t people = 0;

    bool isHourly() const { return category == kHourlyCategory; }
    // Only trench, crossing and connection lines in metres with a positive quantity carry
    // official productive metres.
    bool countsForProductivity() const;
    bool complete() const;

    nlohmann::ordered_json toJson() const;
    static OfficialLine fromJson(const nlohmann::ordered_json &json, const QString &path = {});
    bool operator==(const OfficialLine &) const = default;
};

// One photographed page of an official measurement.
struct OfficialDocument {
    QString id{};
    QString localPath{};     // "" when this device has no copy
    QString storagePath{};   // "" until uploaded to "official-documents"
    QString extractedText{}; // kept and sent back unchanged

    nlohmann::ordered_json toJson() const;
    static OfficialDocument fromJson(const nlohmann::ordered_json &json, const QString &path = {});
    bool operator==(const OfficialDocument &) const = default;
};

// The client's official measurement of the work of one project and DP over a period.
struct OfficialReport {
    QString id{};
    QString reference{}; // "PO-YYYYMMDD-XXXXXX"
    QString project{};
    QString dp{};
    DateTime from{}; // local; only the calendar day counts
    DateTime to{};   // inclusive
    QString status = QStringLiteral("pending");
    QString summary{};
    QList<OfficialDocument> documents{};
    QList<OfficialLine> lines{};

    // Any status other than "validated" is pending.
    bool isValidated() const { return status == QLatin1String("validated"); }

    // The JSON form of the local copy; `from` and `to` are written as local time without a zone.
    nlohmann::ordered_json toJson() const;
    // Throws JsonReadError when a required value is missing or a value has the wrong kind.
    static OfficialReport fromJson(const nlohmann::ordered_json &json, const QString &path = {});

    // The official summary text: one numbered line per line item.
    static QString buildSummary(const QList<OfficialLine> &lines);

    bool operator==(const OfficialReport &) const = default;
};

} // namespace zendrel
