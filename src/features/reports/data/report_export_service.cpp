/*
 * Builds one table from reports (column titles first, then one row per report) and writes it on a
 * worker thread, either as a PDF or as an XLSX file, into the temporary folder. printPdf and
 * shareExcel follow the same steps. First _rows runs on the calling thread. Then written() awaits
 * the file writer off-thread and turns any returned error text into StorageError. Finally it asks
 * the DialogOwner for a parent window before the shell opens the print dialog or the share step.
 * Each kind of export reuses one fixed file name, so a new run overwrites the previous file.
 */
#include "features/reports/data/report_export_service.h"

#include "common/errors.h"
#include "common/number_format.h"
#include "features/reports/domain/daily_productivity.h"
#include "platform/folders.h"
#include "platform/pdf/pdf_table.h"
#include "platform/shell/shell.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace zendrel {

namespace {

const QString kTitle = QStringLiteral("ZENDREL · INFORME");
const QString kSheet = QStringLiteral("Partes");
const QString kJobName = QStringLiteral("Informe Zendrel");
const QString kExcelName = QStringLiteral("zendrel-informe.xlsx");
const QString kPdfName = QStringLiteral("zendrel-informe.pdf");

// 2 cm in points.
constexpr double kMarginPoints = 56.69291338582677;

// Work handed to another thread goes to plain functions that report failures as text: an
// exception cannot cross QtConcurrent::run unless it is a QException.
QString writePdf(const QString &path, const ExportTable &rows)
{
    PdfTable table;
    table.title = kTitle;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QStringList texts;
        texts.reserve(rows[r].size());
        for (const ExportValue &value : rows[r])
            texts.append(ReportExportService::plainText(value));
        // Row 0 is the titles row that _rows always puts first, so it becomes the header and every
        // later row a body row; if rows were empty the loop would not run and the table would have
        // no header.
        if (r == 0)
            table.header = std::move(texts);
        else
            table.rows.append(std::move(texts));
    }
    // Only AppError is turned into text, and an empty return means success, which is how written()
    // tells a failed write apart.
    try {
        writePdfTable(path, table, ReportExportService::pageLayout());
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

// Same contract as writePdf (the message on AppError, empty on success), but the cells keep their
// whole, decimal or text types in the workbook instead of being flattened by plainText.
QString writeWorkbook(const QString &path, const ExportTable &rows)
{
    try {
        writeXlsxSheet(path, kSheet, rows);
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

QString inTemporaryFolder(const QString &name)
{
    // Creates the temporary folder if needed before joining the fixed name, so every export of one
    // kind lands on the same path.
    return AppFolders::ensure(AppFolders::temporary()) + QLatin1Char('/') + name;
}

// Writes the table on a worker thread, then gives the window the dialog opens over: null for
// none given, nothing when the owner is given but gone (and then no dialog opens).
QCoro::Task<std::optional<QWidget *>> written(QString (*write)(const QString &, const ExportTable &), QString path,
                                              ExportTable rows, DialogOwner owner)
{
    // An empty returned text means the file was written; a non-empty one becomes a StorageError
    // thrown after the coroutine resumes, so it reaches whoever awaits printPdf or shareExcel.
    const QString error = co_await QtConcurrent::run(write, path, rows);
    if (!error.isEmpty())
        throw StorageError(error);
    // An unset DialogOwner gives an engaged optional holding null, so the dialog still opens
    // without a parent; only a set owner that now returns null gives nullopt and skips the dialog.
    if (!owner)
        co_return std::optional<QWidget *>(nullptr);
    QWidget *window = owner();
    if (!window)
        co_return std::nullopt;
    co_return window;
}

} // namespace

ReportExportService::ReportExportService(std::shared_ptr<Shell> shell) : m_shell(std::move(shell)) {}

const QStringList &ReportExportService::columnTitles()
{
    // Built once on first use; the 22 titles must stay in the same order as the 22 cells appended
    // per row in _rows, or headers and values drift apart.
    static const QStringList titles = {
        QStringLiteral("ID parte"),
        QStringLiteral("Fecha"),
        QStringLiteral("Grupo"),
        QStringLiteral("Proyecto"),
        QStringLiteral("DP"),
        QStringLiteral("Estado"),
        QStringLiteral("Semáforo diario"),
        QStringLiteral("Media diaria m"),
        QStringLiteral("Partes de trabajo del día"),
        QStringLiteral("Metros semáforo"),
        QStringLiteral("Fuente"),
        QStringLiteral("Parte oficial"),
        QStringLiteral("Trabajadores"),
        QStringLiteral("Zanja manual m"),
        QStringLiteral("Cruces manual m"),
        QStringLiteral("Acometidas manual m"),
        QStringLiteral("Picado m"),
        QStringLiteral("Reposición m"),
        QStringLiteral("Asfalto reposición m"),
        QStringLiteral("Sobreancho asfalto m"),
        QStringLiteral("Horas-persona"),
        QStringLiteral("Incidencias"),
    };
    return titles;
}

ExportTable ReportExportService::_rows(const QList<DailyReport> &reports,
                                       const std::optional<QList<DailyReport>> &dailySource)
{
    ExportTable table;
    // One slot for the titles row plus one per report.
    table.reserve(reports.size() + 1);
    QList<ExportValue> titles;
    for (const QString &title : columnTitles())
        titles.append(title);
    table.append(std::move(titles));

    // Keyed by crew and local work day; group skips unsent reports, so an unsent report, or one
    // absent from dailySource, finds no entry.
    const QHash<QString, DailyProductivity> daily = DailyProductivity::index(dailySource ? *dailySource : reports);
    for (const DailyReport &r : reports) {
        const auto day = daily.constFind(DailyProductivity::keyFor(r.crewCode, r.workDate));
        const bool indexed = day != daily.cend();
        const double productive = r.productiveMeters();
        // The date column is the local ISO date text cut at "T", leaving only the day. For
        // example, a day with three normal sent reports of 10, 20 and 30 productive metres shows
        // that day's light, an average of 20 and a count of 3, while "Metros semáforo" still holds
        // the report's own metres. A report without an indexed day shows its own light, its own
        // metres as the average and a count of 1.
        table.append(QList<ExportValue>{
            r.reference(),
            r.workDate.toLocal().toIso8601().section(QLatin1Char('T'), 0, 0),
            r.crewCode,
            r.project,
            r.dp,
            r.status,
            indexed ? day->light() : r.light(),
            indexed ? day->averageMeters() : productive,
            indexed ? std::int64_t(day->normalReportCount()) : std::int64_t(1),
            productive,
            r.validatedOfficialMeters ? QStringLiteral("Oficial validado") : QStringLiteral("Manual provisional"),
            r.validatedOfficialReference,
            std::int64_t(r.workers),
            r.trenchMeters(),
            r.crossingMeters(),
            r.connectionMeters(),
            r.breakingMeters(),
            r.restoredMeters(),
            r.asphaltRestorationMeters(),
            r.asphaltOverwidthMeters(),
            r.personHours(),
            std::int64_t(r.incidents.size()),
        });
    }
    return table;
}

QString ReportExportService::plainText(const ExportValue &value)
{
    // Tests the integer and decimal alternatives first and reads any other value as text, relying
    // on ExportValue holding only those three kinds.
    if (const auto *whole = std::get_if<std::int64_t>(&value))
        return QString::number(*whole);
    if (const auto *decimal = std::get_if<double>(&value))
        return plainDecimal(*decimal);
    return std::get<QString>(value);
}

QPageLayout ReportExportService::pageLayout()
{
    // The margins are in points, so the unit argument must stay QPageLayout::Point to keep them at
    // kMarginPoints.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                       QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints), QPageLayout::Point);
}

QString ReportExportService::pdfPath() { return inTemporaryFolder(kPdfName); }

QString ReportExportService::excelPath() { return inTemporaryFolder(kExcelName); }

QCoro::Task<> ReportExportService::printPdf(QList<DailyReport> reports, std::optional<QList<DailyReport>> dailySource,
                                            DialogOwner owner)
{
    // The shared_ptr is taken into the coroutine before the first suspension, so the shell stays
    // alive through the write even if the service is destroyed meanwhile.
    const std::shared_ptr<Shell> shell = m_shell;
    const QString path = pdfPath();
    // _rows runs here, before any suspension, on the calling thread as its header asks; a
    // StorageError from written() leaves this task unhandled.
    const std::optional<QWidget *> parent = co_await written(writePdf, path, _rows(reports, dailySource), std::move(owner));
    if (parent)
        co_await shell->printPdf(*parent, path, kJobName);
}

QCoro::Task<> ReportExportService::shareExcel(QList<DailyReport> reports, std::optional<QList<DailyReport>> dailySource,
                                              DialogOwner owner)
{
    const std::shared_ptr<Shell> shell = m_shell;
    const QString path = excelPath();
    const std::optional<QWidget *> parent = co_await written(writeWorkbook, path, _rows(reports, dailySource), std::move(owner));
    // With nullopt the owner window is gone: no share step opens, and the task ends quietly,
    // leaving the file in the temporary folder.
    if (parent)
        co_await shell->shareFile(*parent, path, kExcelName);
}

} // namespace zendrel
