#pragma once

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <vector>

namespace zendrel {

class SupabaseClient;

// A value compared in a filter: text, a number, a boolean or any JSON value, written the way
// PostgREST reads it.
class FilterValue {
public:
    FilterValue(const QString &text) : m_text(text) {}
    FilterValue(const char *text) : m_text(QString::fromUtf8(text)) {}
    FilterValue(const std::string &text) : m_text(QString::fromStdString(text)) {}
    FilterValue(int value) : m_text(QString::number(value)) {}
    FilterValue(long value) : m_text(QString::number(value)) {}
    FilterValue(long long value) : m_text(QString::number(value)) {}
    FilterValue(double value);
    FilterValue(bool value) : m_text(value ? QStringLiteral("true") : QStringLiteral("false")) {}
    FilterValue(const nlohmann::ordered_json &value);

    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// A PostgREST request on one table, shaped like postgrest-js: filters, order and paging, then
// one read or write. Table and column names are the program's own, never user text; values are
// encoded for PostgREST (quoted in `in` lists, percent-encoded UTF-8 on the wire).
class PostgrestQuery {
public:
    PostgrestQuery(QPointer<SupabaseClient> client, QString table);

    // Columns to return, with embedded resources ("*,crews(code)"). After insert, update,
    // upsert or remove it asks for the written rows back.
    PostgrestQuery &select(const QString &columns = QStringLiteral("*"));

    PostgrestQuery &eq(const QString &column, const FilterValue &value);
    PostgrestQuery &neq(const QString &column, const FilterValue &value);
    PostgrestQuery &gt(const QString &column, const FilterValue &value);
    PostgrestQuery &gte(const QString &column, const FilterValue &value);
    PostgrestQuery &lt(const QString &column, const FilterValue &value);
    PostgrestQuery &lte(const QString &column, const FilterValue &value);
    // Patterns with "*" (or "%") as the wildcard.
    PostgrestQuery &like(const QString &column, const QString &pattern);
    PostgrestQuery &ilike(const QString &column, const QString &pattern);
    PostgrestQuery &isNull(const QString &column);
    PostgrestQuery &isNotNull(const QString &column);
    PostgrestQuery &is(const QString &column, std::optional<bool> value);  // nullopt: is.null
    PostgrestQuery &in(const QString &column, const std::vector<FilterValue> &values);

    PostgrestQuery &order(const QString &column, bool descending = false, bool nullsLast = true);
    PostgrestQuery &range(qint64 from, qint64 to);  // rows from..to inclusive, as offset and limit
    PostgrestQuery &limit(qint64 count);
    PostgrestQuery &offset(qint64 count);

    // One row as an object; zero or several rows fail with PostgREST's error (406, PGRST116).
    PostgrestQuery &single();
    // One row as an object, or null for none; several rows fail as with single().
    PostgrestQuery &maybeSingle();

    PostgrestQuery &insert(nlohmann::ordered_json rows);
    PostgrestQuery &update(nlohmann::ordered_json values);
    PostgrestQuery &upsert(nlohmann::ordered_json rows, const QString &onConflict = {}, bool ignoreDuplicates = false);
    PostgrestQuery &remove();

    PostgrestQuery &timeout(std::chrono::milliseconds limit);

    // Runs the request: rows as an array, an object or null after single()/maybeSingle(), null
    // after a write without select(). Raises BackendError with PostgREST's code, message,
    // details and hint, or the network, time-out and authentication errors of the client.
    QCoro::Task<nlohmann::ordered_json> execute() const;

    // What goes on the wire, for tests and diagnostics.
    QByteArray method() const;
    QList<QPair<QString, QString>> queryItems() const;
    QList<QPair<QByteArray, QByteArray>> requestHeaders() const;
    QByteArray body() const;

private:
    enum class Write { None, Insert, Update, Upsert, Delete };
    enum class Shape { Rows, Single, MaybeSingle };

    PostgrestQuery &filter(const QString &column, const char *op, const QString &value);
    void checkIdentifier(const QString &name);
    static QCoro::Task<nlohmann::ordered_json> run(PostgrestQuery query);

    QPointer<SupabaseClient> m_client;
    QString m_table;
    QString m_select;
    bool m_selectGiven = false;
    QList<QPair<QString, QString>> m_filters;
    QStringList m_order;
    std::optional<qint64> m_limit;
    std::optional<qint64> m_offset;
    Shape m_shape = Shape::Rows;
    Write m_write = Write::None;
    nlohmann::ordered_json m_body;
    QString m_onConflict;
    bool m_ignoreDuplicates = false;
    std::chrono::milliseconds m_timeout{0};
    QString m_invalid;  // the first name that is not a plain identifier
};

// The `in.(...)` operand for these values: each one quoted when PostgREST would otherwise read
// part of it as syntax.
QString postgrestList(const std::vector<FilterValue> &values);

} // namespace zendrel
