/*
 * Holds the single process-wide set of productivity rules and computes with it. It sums the
 * counted concepts into productive metres, picks a traffic-light colour from two thresholds,
 * freezes the concepts into a report and replaces the set from backend configuration rows. Every
 * static member reads or writes the one Settings object returned by current(), which starts at the
 * struct's built-in values.
 */
#include "features/reports/domain/productivity_rules.h"

namespace zendrel {

namespace {

using Json = nlohmann::ordered_json;

ProductivityRules::Settings &current()
{
    // A function-local static, created with the built-in defaults on first use.
    static ProductivityRules::Settings settings;
    return settings;
}

void applyFlag(const Json &concepts, const char *key, bool &flag)
{
    const auto it = concepts.find(key);
    // A missing or non-boolean flag leaves the previous value in place instead of switching the
    // concept off.
    if (it != concepts.end() && it->is_boolean())
        flag = it->get<bool>();
}

} // namespace

const ProductivityRules::Settings &ProductivityRules::settings() { return current(); }

void ProductivityRules::setSettings(const Settings &settings) { current() = settings; }

void ProductivityRules::resetToBuiltIn() { current() = Settings{}; }

void ProductivityRules::setThresholds(double redBelow, double greenFrom)
{
    current().redBelow = redBelow;
    current().greenFrom = greenFrom;
}

double ProductivityRules::productiveMeters(double breaking, double connections, double crossings, double restoration,
                                           double trenches)
{
    const Settings &s = current();
    double total = 0;
    if (s.includeBreaking)
        total += breaking;
    if (s.includeConnections)
        total += connections;
    if (s.includeCrossings)
        total += crossings;
    if (s.includeRestoration)
        total += restoration;
    if (s.includeTrenches)
        total += trenches;
    return total;
}

QString ProductivityRules::lightFor(double meters, double redBelow, double greenFrom)
{
    // With thresholds 80 and 120, 79.9 is red, 80 up to just below 120 is yellow, and 120 or more
    // is green.
    if (meters < redBelow)
        return kLightRed;
    if (meters < greenFrom)
        return kLightYellow;
    return kLightGreen;
}

Json ProductivityRules::frozenFormula(bool official)
{
    const Settings &s = current();
    Json formula = Json::object();
    formula["trenches"] = s.includeTrenches;
    formula["crossings"] = s.includeCrossings;
    formula["connections"] = s.includeConnections;
    formula["breaking"] = s.includeBreaking;
    formula["restoration"] = s.includeRestoration;
    formula["source"] = official ? "official" : "manual";
    return formula;
}

bool ProductivityRules::applyConfiguration(const Json &rows, const QString &crewId)
{
    if (!rows.is_array())
        return false;
    const Json *taken = nullptr;
    if (!crewId.isEmpty()) {
        const std::string crew = crewId.toStdString();
        for (const Json &row : rows) {
            if (!row.is_object())
                continue;
            const auto it = row.find("crew_id");
            // Every row whose crew_id equals the crew overwrites taken, so the last matching row
            // wins. With an empty crew id this search is skipped.
            if (it != row.end() && it->is_string() && it->get_ref<const std::string &>() == crew)
                taken = &row;
        }
    }
    if (!taken) {
        for (const Json &row : rows) {
            if (!row.is_object())
                continue;
            const auto it = row.find("crew_id");
            // A general row has no crew_id or a null one; the first such row is taken.
            if (it == row.end() || it->is_null()) {
                taken = &row;
                break;
            }
        }
    }
    if (!taken)
        return false;

    // Starts from the current settings, not the built-in ones, so a field that is missing or of
    // the wrong kind keeps its present value.
    Settings s = current();
    if (const auto it = taken->find("red_below"); it != taken->end() && it->is_number())
        s.redBelow = it->get<double>();
    if (const auto it = taken->find("green_from"); it != taken->end() && it->is_number())
        s.greenFrom = it->get<double>();
    if (const auto it = taken->find("productive_concepts"); it != taken->end() && it->is_object()) {
        applyFlag(*it, "trenches", s.includeTrenches);
        applyFlag(*it, "crossings", s.includeCrossings);
        applyFlag(*it, "connections", s.includeConnections);
        applyFlag(*it, "breaking", s.includeBreaking);
        applyFlag(*it, "restoration", s.includeRestoration);
    }
    // One assignment, so no computation sees half a configuration.
    current() = s;
    return true;
}

} // namespace zendrel
