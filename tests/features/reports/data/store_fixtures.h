#pragma once

// Reports and database access shared by the store tests, the writer child and the benchmark.

#include "common/uuid.h"
#include "features/reports/data/sqlite_database.h"
#include "features/reports/domain/daily_report.h"

#include <QString>

#include <ostream>

namespace zendrel {

inline void PrintTo(const DailyReport &report, std::ostream *out) { *out << report.toJson().dump(); }

namespace test {

// A report with a little of everything, so its payload is of a realistic size (about 2 KB).
inline DailyReport storedReport(DateTime workDate, const QString &id = newUuid())
{
    DailyReport r(id, QStringLiteral("Proyecto Norte"), QStringLiteral("DP-12"), workDate);
    r.crewCode = QStringLiteral("GRUPO-03");
    for (int i = 0; i < 3; ++i) {
        Dig d = Dig::newTrench(newUuid());
        d.meters = 12.5 + i;
        d.breaking = true;
        d.breakingMeters = 4;
        r.trenches.append(d);
    }
    Dig cross = Dig::newCrossing(newUuid());
    cross.meters = 6;
    r.crossings.append(cross);
    ConnectionWork c;
    c.id = newUuid();
    c.client = QStringLiteral("Cliente Núñez");
    c.address = QStringLiteral("Calle Mayor 1, 2º B");
    c.segments.append(ConnectionSegment{.id = newUuid(), .meters = 8.5});
    r.connections.append(c);
    r.hourly.append(HourlyWork{.id = newUuid(), .people = 2, .hours = 1.5, .description = QStringLiteral("Limpieza")});
    r.other = QStringLiteral("Pruebas de reflectometría en la arqueta 4");
    r.media = {QStringLiteral("/home/grupo/Documentos/Zendrel/fotos/a.jpg"),
               QStringLiteral("/home/grupo/Documentos/Zendrel/fotos/b.jpg")};
    return r;
}

// A second connection to a database file, for looking at what the store wrote.
class RawDatabase {
public:
    explicit RawDatabase(const QString &path) : m_db(path) {}
    std::optional<QString> text(std::string_view sql) { return m_db.queryText(sql); }
    std::int64_t integer(std::string_view sql) { return m_db.queryInteger(sql); }
    void exec(std::string_view sql) { m_db.exec(sql); }
    SqliteDatabase &db() { return m_db; }

private:
    SqliteDatabase m_db;
};

} // namespace test
} // namespace zendrel
