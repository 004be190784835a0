/*
 * Builds a PostgREST request from chained calls and runs it through SupabaseClient::send. The
 * builder methods only record state: filters, ordering, paging, result shape and one kind of
 * write. Table and column names are checked against an identifier pattern, and the first bad one
 * is kept in m_invalid; run() raises it before anything is sent. At run time method(),
 * queryItems(), requestHeaders() and body() turn that state into the request. execute() passes a
 * copy of the query to the coroutine, so the builder may be discarded. The answer is parsed as
 * JSON, and maybeSingle() reads are narrowed here to one row or null.
 */
#include "platform/supabase/postgrest_query.h"

#include "common/errors.h"
#include "platform/supabase/backend_errors.h"
#include "platform/supabase/supabase_client.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace zendrel {

using Json = nlohmann::ordered_json;

namespace {

// Letters, digits and underscores, not starting with a digit; names with spaces, dots or quotes
// are refused.
const QRegularExpression &identifierPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern;
}

// postgrest-js drops whitespace outside double quotes from the select list.
QString compactSelect(const QString &columns)
{
    QString out;
    bool quoted = false;
    // The quote characters themselves are kept and toggle the state, e.g. `a, "b c"` becomes `a,"b
    // c"`.
    for (QChar c : columns) {
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c.isSpace())
            continue;
        out.append(c);
    }
    return out;
}

QString textOf(const Json &value)
{
    // Strings pass through unchanged; numbers, booleans and null use their JSON text.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QString quotedColumns(const Json &rows)
{
    QStringList names;
    // The union of keys over every object row, in first-seen order, with non-object entries
    // skipped; e.g. rows with keys a,b and b,c give "a","b","c".
    for (const auto &row : rows) {
        if (!row.is_object())
            continue;
        for (const auto &[key, value] : row.items()) {
            const QString name = QString::fromStdString(key);
            if (!names.contains(name))
                names.append(name);
        }
    }
    for (QString &name : names)
        name = QLatin1Char('"') + name + QLatin1Char('"');
    return names.join(QLatin1Char(','));
}

} // namespace

FilterValue::FilterValue(double value) : m_text(textOf(Json(value))) {}
FilterValue::FilterValue(const Json &value) : m_text(textOf(value)) {}

QString postgrestList(const std::vector<FilterValue> &values)
{
    QStringList parts;
    for (const FilterValue &value : values) {
        const QString &text = value.text();
        // A value is quoted when it is empty, contains a comma, dot, colon, parenthesis, quote or
        // backslash, or starts or ends with whitespace; e.g. values 1, a,b and the empty text give
        // (1,"a,b","").
        static const QRegularExpression reserved(QStringLiteral("[,.:()\"\\\\]|^\\s|\\s$"));
        if (!text.isEmpty() && !reserved.match(text).hasMatch()) {
            parts.append(text);
            continue;
        }
        QString escaped = text;
        // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes
        // are not doubled again.
        escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
        escaped.replace(QLatin1String("\""), QLatin1String("\\\""));
        parts.append(QLatin1Char('"') + escaped + QLatin1Char('"'));
    }
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

PostgrestQuery::PostgrestQuery(QPointer<SupabaseClient> client, QString table)
    : m_client(std::move(client)), m_table(std::move(table))
{
    // A bad table name does not throw here; it is stored and raised later by run().
    checkIdentifier(m_table);
}

void PostgrestQuery::checkIdentifier(const QString &name)
{
    // Only the first bad name is kept; an empty name is reported as "(vacío)".
    if (m_invalid.isEmpty() && !identifierPattern().match(name).hasMatch())
        m_invalid = name.isEmpty() ? QStringLiteral("(vacío)") : name;
}

PostgrestQuery &PostgrestQuery::select(const QString &columns)
{
    m_select = compactSelect(columns);
    m_selectGiven = true;
    return *this;
}

PostgrestQuery &PostgrestQuery::filter(const QString &column, const char *op, const QString &value)
{
    checkIdentifier(column);
    // Stored as a column=op.value pair, e.g. like("name", "a*") gives name=like.a*. Values are not
    // quoted here; only in() builds a quoted list.
    m_filters.append({column, QString::fromLatin1(op) + QLatin1Char('.') + value});
    return *this;
}

PostgrestQuery &PostgrestQuery::eq(const QString &c, const FilterValue &v) { return filter(c, "eq", v.text()); }
PostgrestQuery &PostgrestQuery::neq(const QString &c, const FilterValue &v) { return filter(c, "neq", v.text()); }
PostgrestQuery &PostgrestQuery::gt(const QString &c, const FilterValue &v) { return filter(c, "gt", v.text()); }
PostgrestQuery &PostgrestQuery::gte(const QString &c, const FilterValue &v) { return filter(c, "gte", v.text()); }
PostgrestQuery &PostgrestQuery::lt(const QString &c, const FilterValue &v) { return filter(c, "lt", v.text()); }
PostgrestQuery &PostgrestQuery::lte(const QString &c, const FilterValue &v) { return filter(c, "lte", v.text()); }
PostgrestQuery &PostgrestQuery::like(const QString &c, const QString &p) { return filter(c, "like", p); }
PostgrestQuery &PostgrestQuery::ilike(const QString &c, const QString &p) { return filter(c, "ilike", p); }
PostgrestQuery &PostgrestQuery::isNull(const QString &c) { return filter(c, "is", QStringLiteral("null")); }
PostgrestQuery &PostgrestQuery::isNotNull(const QString &c) { return filter(c, "not.is", QStringLiteral("null")); }

PostgrestQuery &PostgrestQuery::is(const QString &c, std::optional<bool> value)
{
    if (!value)
        return isNull(c);
    return filter(c, "is", *value ? QStringLiteral("true") : QStringLiteral("false"));
}

PostgrestQuery &PostgrestQuery::in(const QString &c, const std::vector<FilterValue> &values)
{
    return filter(c, "in", postgrestList(values));
}

PostgrestQuery &PostgrestQuery::order(const QString &column, bool descending, bool nullsLast)
{
    checkIdentifier(column);
    // Each call adds one entry, joined with commas in call order, e.g. order("a", true, true) then
    // order("b", false, false) gives a.desc.nullslast,b.asc.nullsfirst.
    m_order.append(column + (descending ? QStringLiteral(".desc") : QStringLiteral(".asc"))
                   + (nullsLast ? QStringLiteral(".nullslast") : QStringLiteral(".nullsfirst")));
    return *this;
}

PostgrestQuery &PostgrestQuery::range(qint64 from, qint64 to)
{
    m_offset = from;
    // Both ends are inclusive: range(10, 19) gives offset 10 and limit 10, and an end before the
    // start gives limit 0.
    m_limit = std::max<qint64>(0, to - from + 1);
    return *this;
}

PostgrestQuery &PostgrestQuery::limit(qint64 count)
{
    m_limit = count;
    return *this;
}

PostgrestQuery &PostgrestQuery::offset(qint64 count)
{
    m_offset = count;
    return *this;
}

PostgrestQuery &PostgrestQuery::single()
{
    m_shape = Shape::Single;
    return *this;
}

PostgrestQuery &PostgrestQuery::maybeSingle()
{
    m_shape = Shape::MaybeSingle;
    return *this;
}

PostgrestQuery &PostgrestQuery::insert(Json rows)
{
    m_write = Write::Insert;
    m_body = std::move(rows);
    return *this;
}

PostgrestQuery &PostgrestQuery::update(Json values)
{
    m_write = Write::Update;
    m_body = std::move(values);
    return *this;
}

PostgrestQuery &PostgrestQuery::upsert(Json rows, const QString &onConflict, bool ignoreDuplicates)
{
    m_write = Write::Upsert;
    m_body = std::move(rows);
    m_onConflict = onConflict;
    m_ignoreDuplicates = ignoreDuplicates;
    // Each comma-separated conflict column is checked on its own after trimming, but the untrimmed
    // text is what goes into on_conflict.
    for (const QString &column : onConflict.split(QLatin1Char(','), Qt::SkipEmptyParts))
        checkIdentifier(column.trimmed());
    return *this;
}

PostgrestQuery &PostgrestQuery::remove()
{
    m_write = Write::Delete;
    // A delete sends no body, and body() returns nothing for it.
    m_body = nullptr;
    return *this;
}

PostgrestQuery &PostgrestQuery::timeout(std::chrono::milliseconds limit)
{
    m_timeout = limit;
    return *this;
}

QByteArray PostgrestQuery::method() const
{
    switch (m_write) {
    case Write::None:
        return "GET";
    case Write::Insert:
    case Write::Upsert:
        return "POST";
    case Write::Update:
        return "PATCH";
    case Write::Delete:
        return "DELETE";
    }
    return "GET";
}

QList<QPair<QString, QString>> PostgrestQuery::queryItems() const
{
    QList<QPair<QString, QString>> items;
    // Reads always ask for rows, with * by default. Writes ask for rows only after select(),
    // matching return=representation in the headers.
    const bool returnsRows = m_write == Write::None || m_selectGiven;
    if (returnsRows)
        items.append({QStringLiteral("select"), m_selectGiven ? m_select : QStringLiteral("*")});
    // Only an array body gets a columns list, made of the union of keys across its rows.
    if ((m_write == Write::Insert || m_write == Write::Upsert) && m_body.is_array())
        items.append({QStringLiteral("columns"), quotedColumns(m_body)});
    if (m_write == Write::Upsert && !m_onConflict.isEmpty())
        items.append({QStringLiteral("on_conflict"), m_onConflict});
    items.append(m_filters);
    if (!m_order.isEmpty())
        items.append({QStringLiteral("order"), m_order.join(QLatin1Char(','))});
    // Absence is what skips offset and limit; an explicit 0 is still sent.
    if (m_offset)
        items.append({QStringLiteral("offset"), QString::number(*m_offset)});
    if (m_limit)
        items.append({QStringLiteral("limit"), QString::number(*m_limit)});
    return items;
}

QList<QPair<QByteArray, QByteArray>> PostgrestQuery::requestHeaders() const
{
    QList<QPair<QByteArray, QByteArray>> headers;
    // maybeSingle() reads an array and decides here, as postgrest-js does for reads.
    const bool object = m_shape == Shape::Single || (m_shape == Shape::MaybeSingle && m_write != Write::None);
    headers.emplaceBack("Accept", object ? "application/vnd.pgrst.object+json" : "application/json");
    if (m_write == Write::None)
        return headers;
    headers.emplaceBack("Content-Type", "application/json");
    QByteArrayList prefer;
    if (m_write == Write::Upsert)
        prefer.append(m_ignoreDuplicates ? "resolution=ignore-duplicates" : "resolution=merge-duplicates");
    // Writes return rows only after select(); otherwise minimal return is requested.
    prefer.append(m_selectGiven ? "return=representation" : "return=minimal");
    headers.emplaceBack("Prefer", prefer.join(','));
    return headers;
}

QByteArray PostgrestQuery::body() const
{
    if (m_write == Write::None || m_write == Write::Delete)
        return {};
    return QByteArray::fromStdString(m_body.dump());
}

QCoro::Task<Json> PostgrestQuery::execute() const { return run(*this); }

QCoro::Task<Json> PostgrestQuery::run(PostgrestQuery query)
{
    if (!query.m_invalid.isEmpty())
        throw InvalidArgument(QStringLiteral("Nombre de tabla o columna no válido: %1").arg(query.m_invalid));
    if (!query.m_client)
        throw NetworkError(QStringLiteral("La conexión con el servidor está cerrada."));
    HttpRequest request;
    request.method = query.method();
    QUrl url = query.m_client->endpoint(QStringLiteral("/rest/v1/") + query.m_table);
    QUrlQuery q;
    // Every value fully percent-encoded, so that "+", "&" and "%" in values reach PostgREST intact.
    QStringList encoded;
    // toPercentEncoding leaves only unreserved characters as they are, so a value such as a+b&c is
    // sent as a%2Bb%26c, while the dot in eq.5 stays.
    for (const auto &[key, value] : query.queryItems())
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value)));
    if (!encoded.isEmpty())
        url.setQuery(encoded.join(QLatin1Char('&')), QUrl::StrictMode);
    request.url = url;
    for (const auto &[name, value] : query.requestHeaders())
        request.headers.emplaceBack(name, value);
    request.body = query.body();
    request.timeout = query.m_timeout;

    QPointer<SupabaseClient> client = query.m_client;
    HttpResponse response = co_await client->send(std::move(request));

    if (!response.ok()) {
        BackendError error = postgrestError(response);
        // For maybeSingle(), an error whose details mention "0 rows" becomes null instead of an
        // exception; this covers writes that asked for one object and matched none.
        if (query.m_shape == Shape::MaybeSingle && error.details().contains(QLatin1String("0 rows")))
            co_return Json();
        throw error;
    }
    Json json = parseJsonBody(response);
    // For maybeSingle() reads, an empty array gives null and a single row gives that object. More
    // rows raise a 406 BackendError with code PGRST116 and the row count in its details.
    if (query.m_shape == Shape::MaybeSingle && query.m_write == Write::None && json.is_array()) {
        if (json.empty())
            co_return Json();
        if (json.size() > 1) {
            throw BackendError(QStringLiteral("Cannot coerce the result to a single JSON object"), 406,
                               QStringLiteral("PGRST116"),
                               QStringLiteral("The result contains %1 rows").arg(json.size()));
        }
        co_return json.at(0);
    }
    co_return json;
}

} // namespace zendrel
