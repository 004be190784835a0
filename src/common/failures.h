#pragma once

#include <QLoggingCategory>
#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>

namespace zendrel {

// Where a background failure happened. The first three are the technical log's own areas; the
// others name the parts of this application whose failures nobody waits for.
namespace area {
inline constexpr const char *reportSync = "report_sync";
inline constexpr const char *appUpdate = "app_update";
inline constexpr const char *officeDashboard = "office_dashboard";
inline constexpr const char *reportStore = "report_store";
inline constexpr const char *reportEditor = "report_editor";
inline constexpr const char *backend = "backend";
inline constexpr const char *ui = "ui";
inline constexpr const char *app = "app";
} // namespace area

struct FailureRecord {
    QString area;
    QString message;
    // The error's type and where it was caught, as far as C++ can tell without a stack walker.
    QString stack;
    nlohmann::ordered_json details = nlohmann::ordered_json::object();
    QString severity = QStringLiteral("error");
};

// The logging category of an area: "zendrel.<area>", so QT_LOGGING_RULES can quiet one area.
const QLoggingCategory &failureCategory(const char *area);

// The one place background failures go: work nobody awaits (a detached task, a redraw after the
// page went, a cleanup) records here instead of swallowing. Logs to the area's category and hands
// the record to the installed sink (the technical log). Never throws.
void recordFailure(const char *area, std::exception_ptr error,
                   nlohmann::ordered_json details = nlohmann::ordered_json::object(),
                   const QString &severity = QStringLiteral("error"));
void recordFailure(const char *area, const QString &message,
                   nlohmann::ordered_json details = nlohmann::ordered_json::object(),
                   const QString &severity = QStringLiteral("error"));

// Where records go besides the log; one sink at a time, set at start-up. Returns the previous one.
using FailureSink = std::function<void(const FailureRecord &)>;
FailureSink setFailureSink(FailureSink sink);

// For startDetached: records a detached task's failure in `area`.
inline auto recordIn(const char *area)
{
    return [area](std::exception_ptr e) { recordFailure(area, e); };
}

} // namespace zendrel
