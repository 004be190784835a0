#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace zendrel {

// Colour words of the traffic light.
inline const QString kLightGreen = QStringLiteral("Verde");
inline const QString kLightYellow = QStringLiteral("Amarillo");
inline const QString kLightRed = QStringLiteral("Rojo");
inline const QString kLightBlack = QStringLiteral("Negro");

// The thresholds and productive concepts every colour is computed with: one set per process,
// starting at the built-in values. Read and changed on the user-interface thread only.
class ProductivityRules {
public:
    struct Settings {
        double redBelow = 80;
        double greenFrom = 120;
        bool includeTrenches = true;
        bool includeCrossings = true;
        bool includeConnections = true;
        bool includeBreaking = false;
        bool includeRestoration = false;
        bool operator==(const Settings &) const = default;
    };

    static const Settings &settings();
    static void setSettings(const Settings &settings);
    static void resetToBuiltIn();

    static double redBelow() { return settings().redBelow; }
    static double greenFrom() { return settings().greenFrom; }
    static bool includeTrenches() { return settings().includeTrenches; }
    static bool includeCrossings() { return settings().includeCrossings; }
    static bool includeConnections() { return settings().includeConnections; }
    static bool includeBreaking() { return settings().includeBreaking; }
    static bool includeRestoration() { return settings().includeRestoration; }
    static void setThresholds(double redBelow, double greenFrom);

    // The sum of the arguments whose concept counts.
    static double productiveMeters(double breaking, double connections, double crossings, double restoration,
                                   double trenches);

    // "Rojo", "Amarillo" or "Verde" for a number of productive metres and two thresholds.
    static QString lightFor(double meters, double redBelow, double greenFrom);

    // The concepts as frozen into a sent report, with "source" "official" or "manual".
    static nlohmann::ordered_json frozenFormula(bool official);

    // Applies the active rows of `productivity_configurations` (crew_id, red_below, green_from,
    // productive_concepts) as read from the backend: the last row of the crew wins, else the
    // first general row; returns whether a row was taken. loadFromSupabase reads the rows and
    // hands them here.
    static bool applyConfiguration(const nlohmann::ordered_json &rows, const QString &crewId);
};

} // namespace zendrel
