/*
 * Defines the fixed choice lists for official lines and the JSON round trip of lines, documents
 * and reports, plus a text summary of a list of lines. Each toJson writes through JsonWriter, with
 * the number of fields given up front. Each fromJson reads through JsonReader, where ids and a
 * report's from and to use the required readers and every other field falls back to a default. A
 * report nests its documents and lines through objectListJson and readObjectList, so they are read
 * and written by their own toJson and fromJson.
 */
#include "features/measurements/domain/official_report.h"

#include "common/number_format.h"

namespace zendrel {

namespace {

using Json = nlohmann::ordered_json;

} // namespace

// Nine categories: the eight that reconciliation can estimate, plus "Otro", which has no estimate
// there and so weighs 0 when a line is shared out.
const QStringList &officialCategories()
{
    static const QStringList values{
        QStringLiteral("Zanja"),      QStringLiteral("Cruce"),  QStringLiteral("Acometida"),
        QStringLiteral("Picado"),     QStringLiteral("Reposición"), QStringLiteral("Asfalto reposición"),
        QStringLiteral("Trabajo por horas"), QStringLiteral("Incidencia"), QStringLiteral("Otro"),
    };
    return values;
}

const QStringList &officialUnits()
{
    static const QStringList values{
        QStringLiteral("m"),  QStringLiteral("m²"), QStringLiteral("m³"), QStringLiteral("ud"),
        QStringLiteral("kg"), QStringLiteral("t"),  QStringLiteral("h"),  QStringLiteral("día"),
    };
    return values;
}

const QStringList &officialSurfaces()
{
    // The empty entry comes first and stands for a line with no surface; buildSummary leaves such
    // a surface out.
    static const QStringList values{
        QString(), QStringLiteral("Asfalto"), QStringLiteral("Adoquines"), QStringLiteral("Zona verde"),
        QStringLiteral("Hormigón"), QStringLiteral("Otros"),
    };
    return values;
}

// ---- OfficialLine ----

bool OfficialLine::countsForProductivity() const
{
    // Only a positive metre quantity of the three productive categories counts: 12 m of "Zanja"
    // does, while 12 m² or 0 m does not.
    const bool productiveCategory = category == QLatin1String("Zanja") || category == QLatin1String("Cruce")
        || category == QLatin1String("Acometida");
    return productiveCategory && unit == QLatin1String("m") && quantity > 0;
}

bool OfficialLine::complete() const
{
    if (description.trimmed().isEmpty())
        return false;
    // Hourly lines need people and hours and ignore quantity and unit. Other lines need a positive
    // quantity and a unit that is not blank, and every line needs a description that is not blank.
    if (isHourly())
        return people > 0 && hours > 0;
    return quantity > 0 && !unit.trimmed().isEmpty();
}

Json OfficialLine::toJson() const
{
    // The 10 matches the count of fields added below.
    return JsonWriter(10)
        .add("id", id)
        .add("category", category)
        .add("description", description)
        .add("surface", surface)
        .add("zone", zone)
        .add("quantity", jsonDecimal(quantity))
        .add("unit", unit)
        .add("people", Json(people))
        .add("hours", jsonDecimal(hours))
        .add("dailyReportId", dailyReportId)
        .take();
}

OfficialLine OfficialLine::fromJson(const Json &json, const QString &path)
{
    const JsonReader r(json, path);
    OfficialLine l;
    l.id = r.requiredText("id");
    // A missing category or unit keeps the value a default OfficialLine already holds.
    l.category = r.text("category", l.category);
    l.description = r.text("description");
    l.surface = r.text("surface");
    l.zone = r.text("zone");
    l.quantity = r.decimal("quantity", 0);
    l.unit = r.text("unit", l.unit);
    // people is read through truncatedInteger and falls back to 0 when absent.
    l.people = r.truncatedInteger("people", 0);
    l.hours = r.decimal("hours", 0);
    l.dailyReportId = r.text("dailyReportId");
    return l;
}

// ---- OfficialDocument ----

Json OfficialDocument::toJson() const
{
    return JsonWriter(4)
        .add("id", id)
        .add("localPath", localPath)
        .add("storagePath", storagePath)
        .add("extractedText", extractedText)
        .take();
}

OfficialDocument OfficialDocument::fromJson(const Json &json, const QString &path)
{
    const JsonReader r(json, path);
    OfficialDocument d;
    d.id = r.requiredText("id");
    d.localPath = r.text("localPath");
    d.storagePath = r.text("storagePath");
    d.extractedText = r.text("extractedText");
    return d;
}

// ---- OfficialReport ----

Json OfficialReport::toJson() const
{
    // from and to are converted to local time before being written as ISO 8601 text.
    return JsonWriter(10)
        .add("id", id)
        .add("reference", reference)
        .add("project", project)
        .add("dp", dp)
        .add("from", from.toLocal().toIso8601())
        .add("to", to.toLocal().toIso8601())
        .add("status", status)
        .add("summary", summary)
        .add("documents", objectListJson(documents))
        .add("lines", objectListJson(lines))
        .take();
}

OfficialReport OfficialReport::fromJson(const Json &json, const QString &path)
{
    const JsonReader r(json, path);
    OfficialReport o;
    o.id = r.requiredText("id");
    o.reference = r.text("reference");
    o.project = r.text("project");
    o.dp = r.text("dp");
    // Unlike the text fields, the period has no fallback and goes through the required reader.
    o.from = r.requiredDateTime("from");
    o.to = r.requiredDateTime("to");
    // A missing status keeps the default that a new OfficialReport holds.
    o.status = r.text("status", o.status);
    o.summary = r.text("summary");
    o.documents = readObjectList<OfficialDocument>(r, "documents");
    o.lines = readObjectList<OfficialLine>(r, "lines");
    return o;
}

QString OfficialReport::buildSummary(const QList<OfficialLine> &lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const OfficialLine &l = lines[i];
        QString amount;
        // Hourly lines show the product as well: 3 people × 8 h read as 3, 8 and 24 through
        // officialNumber, followed by kPersonHoursUnit.
        if (l.isHourly()) {
            const double people = static_cast<double>(l.people);
            amount = QStringLiteral("%1 personas × %2 h = %3 %4")
                         .arg(officialNumber(people), officialNumber(l.hours), officialNumber(people * l.hours),
                              kPersonHoursUnit);
        } else {
            amount = QStringLiteral("%1 %2").arg(officialNumber(l.quantity), l.unit);
        }
        QStringList extras;
        if (!l.surface.isEmpty())
            extras.append(l.surface);
        if (!l.zone.isEmpty())
            extras.append(l.zone);
        // Numbered from 1: a 12 m "Zanja" line with surface "Asfalto" and no zone reads "1. Zanja:
        // <description> — 12 m · Asfalto", with 12 written as officialNumber formats it.
        QString line = QStringLiteral("%1. %2: %3 — %4").arg(QString::number(i + 1), l.category, l.description, amount);
        if (!extras.isEmpty())
            line += QStringLiteral(" · ") + extras.join(QStringLiteral(" · "));
        out.append(line);
    }
    // One text line per entry, joined by newlines; an empty list gives no text.
    return out.join(QLatin1Char('\n'));
}

} // namespace zendrel
