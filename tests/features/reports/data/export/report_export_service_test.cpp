/*
 * Tests the report export at three levels: the typed table that `_rows` builds, the xlsx workbook
 * that `shareExcel` writes and hands to the shell, and the PDF that `printPdf` writes. The
 * workbook is opened with libzip and its XML parts are read with QXmlStreamReader, resolving
 * shared strings the way a spreadsheet program does. The PDF is inspected through the external
 * pdfinfo and pdftotext tools, so both must be on the path. Each test gets a fresh app root and a
 * ScriptedShell that records every shell operation and replays answers queued before the call.
 */
#include "features/reports/data/report_export_service.h"

#include "common/number_format.h"
#include "features/reports/domain/sample_reports.h"
#include "platform/folders.h"
#include "support/await.h"
#include "support/scripted_shell.h"
#include "support/test_env.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <memory>

namespace zendrel::test {
namespace {

using Op = ScriptedShell::Operation;

// One cell as the workbook stores it: its kind ("n" number, "s" text) and its text.
struct SheetCell {
    // Taken from the cell's t attribute; readWorkbook records "n" when the attribute is absent,
    // which is how number cells are written.
    QString kind;
    // For "s" cells, the shared string that the index in v points at; otherwise the raw v text,
    // and empty when the cell has no v element.
    QString text;
};

// What readWorkbook extracts: the sheet names in workbook order and the cells of sheet1 only.
struct Workbook {
    QStringList sheetNames;
    // Row r of the file sits at index r - 1, because the list is padded to size r before that
    // row's cells are appended.
    QList<QList<SheetCell>> rows; // of the first sheet, by row number; empty cells absent
};

// Returns the whole entry, or an empty array when the entry is missing, cannot be opened or reads
// short, so a missing entry and an empty one look the same.
QByteArray zipEntry(zip_t *archive, const char *name)
{
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0)
        return {};
    zip_file_t *file = zip_fopen(archive, name, 0);
    if (!file)
        return {};
    // The buffer is sized from the uncompressed size that zip_stat reported, and zip_fread must
    // fill it exactly.
    QByteArray bytes(qsizetype(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    return read == zip_int64_t(stat.size) ? bytes : QByteArray();
}

// Reads the workbook as a spreadsheet program would: the archive, the sheet list, the shared
// strings and the first sheet's cells.
Workbook readWorkbook(const QString &path)
{
    Workbook book;
    int error = 0;
    // encodeName gives the path in the local file-system encoding that libzip expects.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        ADD_FAILURE() << "not a ZIP archive: " << path.toStdString();
        return book;
    }
    const QByteArray workbookXml = zipEntry(archive, "xl/workbook.xml");
    const QByteArray stringsXml = zipEntry(archive, "xl/sharedStrings.xml");
    const QByteArray sheetXml = zipEntry(archive, "xl/worksheets/sheet1.xml");
    // Only one sheet may exist, so a second worksheet part must be absent.
    EXPECT_EQ(zipEntry(archive, "xl/worksheets/sheet2.xml"), QByteArray());
    // The archive can be closed here because each entry was copied into its own QByteArray.
    zip_close(archive);

    // Collects the name attribute of every sheet element in document order.
    for (QXmlStreamReader xml(workbookXml); !xml.atEnd();) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
            book.sheetNames.append(xml.attributes().value("name").toString());
    }
    QStringList shared;
    // Shared strings in document order, so the number in an "s" cell's v element indexes this list
    // directly.
    for (QXmlStreamReader xml(stringsXml); !xml.atEnd();) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"t")
            shared.append(xml.readElementText());
    }
    QXmlStreamReader xml(sheetXml);
    // Reset to the newest cell each time a c element starts, so a following v element fills the
    // cell it belongs to.
    SheetCell *cell = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"row") {
            const int number = xml.attributes().value("r").toInt();
            // For example, a row with r="3" read right after row 1 appends an empty row 2 and then
            // row 3, so skipped rows show up as empty lists.
            while (book.rows.size() < number)
                book.rows.append(QList<SheetCell>());
        } else if (xml.isStartElement() && xml.name() == u"c") {
            const QString kind = xml.attributes().value("t").toString();
            // Appends to the last row, so each c element is expected to appear inside a row that
            // has already been read.
            book.rows.last().append({kind.isEmpty() ? QStringLiteral("n") : kind, {}});
            cell = &book.rows.last().last();
        } else if (xml.isStartElement() && xml.name() == u"v" && cell) {
            const QString v = xml.readElementText();
            // QList::value returns an empty string for an index outside the shared list instead of
            // failing.
            cell->text = cell->kind == u"s" ? shared.value(v.toInt()) : v;
        }
    }
    // Only the sheet reader's errors are checked; the workbook and shared-string readers stop
    // silently on bad XML.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return book;
}

// Waits up to 60 s. On a timeout or a non-zero exit it records a non-fatal failure with the
// program's stderr and returns an empty string.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the "Pages: N" line of pdfinfo's output; returns 0 when it is missing, which includes the
// case where pdfinfo failed.
int pageCount(const QString &pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString pageText(const QString &pdf, int page)
{
    const QString n = QString::number(page);
    // -f and -l both set to the page limit extraction to that one page, and "-" sends the text to
    // standard output.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

// The words of the column titles that a page lacks; a title may wrap inside its cell, so its
// words are looked for one by one.
QStringList missingTitleWords(const QString &text)
{
    QStringList missing;
    for (const QString &title : ReportExportService::columnTitles()) {
        // Splits at spaces and hyphens, so "ID parte" is checked as "ID" and "parte" and still
        // counts as present if the cell breaks it over two lines.
        for (const QString &word : title.split(QRegularExpression(QStringLiteral("[ -]")), Qt::SkipEmptyParts)) {
            if (!text.contains(word))
                missing.append(word);
        }
    }
    return missing;
}

// The shell is declared before the service, so it already exists when the service is built from
// it. Tests then queue answers on the shell and read back its calls.
class ReportExportTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedShell> shell = std::make_shared<ScriptedShell>();
    ReportExportService service{shell};
    ScopedAppRoot root;
};

// A report with every column filled in and figures that are not round.
DailyReport fullReport()
{
    // The two trench figures 0.1 and 0.2 make the expected text of column 13
    // "0.30000000000000004", which is their sum in double arithmetic, so rounding in the export
    // would show.
    DailyReport r = reportOn(QStringLiteral("0a1b2c3d-0000-4000-8000-000000000001"), QDate(2026, 3, 4));
    r.status = QStringLiteral("sent");
    r.workers = 4;
    r.trenches = {trench(QStringLiteral("t1"), 0.1, 2.5, 1), trench(QStringLiteral("t2"), 0.2)};
    r.crossings = {crossing(QStringLiteral("c1"), 12)};
    r.connections = {connection(QStringLiteral("a1"), 3.5)};
    r.asphaltRestorations = {AsphaltRestoration{.id = QStringLiteral("r1"), .meters = 6, .overwidth = true, .overwidthMeters = 1.5}};
    r.hourly = {HourlyWork{.id = QStringLiteral("h1"), .people = 3, .hours = 2.5}};
    r.incidents = {Incident{.id = QStringLiteral("i1")}, Incident{.id = QStringLiteral("i2")}};
    return r;
}

TEST_F(ReportExportTest, TableHasTheTitlesThenOneTypedRowPerReport)
{
    // One report gives two rows: the 22 column titles, then that report's 22 values.
    const ExportTable table = ReportExportService::_rows({fullReport()});
    ASSERT_EQ(table.size(), 2);
    ASSERT_EQ(table[0].size(), 22);
    EXPECT_EQ(std::get<QString>(table[0][0]), "ID parte");
    EXPECT_EQ(std::get<QString>(table[0][21]), "Incidencias");
    QStringList texts;
    for (const ExportValue &v : table[1])
        texts.append(ReportExportService::plainText(v));
    // Columns 7 and 9 both equal the productive meters here: the report is the only sent one on
    // its day, so the daily average is its own figure, and it has no validated official meters.
    const double productive = fullReport().productiveMeters();
    // Whole-valued decimals are written with ".0" (12.0, 1.0, 6.0), and column 20's 7.5 is 6 m of
    // asphalt plus its 1.5 m of overwidth.
    const QStringList expected = {"PD-20260304-0A1B2C", "2026-03-04", "GRUPO-01", "Proyecto Norte", "DP-12", "sent",
                                  fullReport().light(), plainDecimal(productive), "1", plainDecimal(productive),
                                  "Manual provisional", "", "4", "0.30000000000000004", "12.0", "3.5", "2.5", "1.0",
                                  "6.0", "1.5", "7.5", "2"};
    EXPECT_EQ(texts, expected);
    // Whole numbers, decimals and texts keep their kinds for the workbook.
    for (int column : {8, 12, 21})
        EXPECT_TRUE(std::holds_alternative<std::int64_t>(table[1][column])) << column;
    for (int column : {7, 9, 13, 14, 15, 16, 17, 18, 19, 20})
        EXPECT_TRUE(std::holds_alternative<double>(table[1][column])) << column;
}

// Columns 6 to 8 (light, average, number of work reports) are daily figures. They are taken from
// the sent reports of the same work day, from dailySource when it is given and otherwise from the
// exported list.
TEST_F(ReportExportTest, DailyColumnsComeFromTheSentReportsOfTheWholeDay)
{
    const QDate day(2026, 3, 4);
    DailyReport first = sentReport(QStringLiteral("a"), day, 60);
    DailyReport second = sentReport(QStringLiteral("b"), day, 100);
    DailyReport draft = sentReport(QStringLiteral("c"), day.addDays(1), 30);
    draft.status = QStringLiteral("draft");
    DailyReport official = sentReport(QStringLiteral("d"), day.addDays(2), 10);
    official.validatedOfficialMeters = 90;
    official.validatedOfficialReference = QStringLiteral("OF-7");

    struct Case {
        const char *name;
        QList<DailyReport> reports;
        // When set, the daily figures are computed from this list instead of from `reports`.
        std::optional<QList<DailyReport>> dailySource;
        int row;
        QString light;
        double average;
        std::int64_t workReports;
    };
    // The second case drops the draft from the day's figures because it lies on the next day. The
    // third sees only the 60 m report and therefore turns "Rojo" with an average of 60.
    const Case cases[] = {
        // The day of 60 + 100 m is green (120 m and more) with an average of 80 m.
        {"both reports of the day", {first, second}, std::nullopt, 1, "Verde", 80, 2},
        {"a filtered list with the whole day as the source", {first}, QList<DailyReport>{first, second, draft}, 1,
         "Verde", 80, 2},
        {"a filtered list without a source", {first}, std::nullopt, 1, "Rojo", 60, 1},
        {"a draft alone on its day shows its own figures", {draft}, std::nullopt, 1, draft.light(), 30, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExportTable table = ReportExportService::_rows(c.reports, c.dailySource);
        EXPECT_EQ(std::get<QString>(table[c.row][6]), c.light);
        EXPECT_DOUBLE_EQ(std::get<double>(table[c.row][7]), c.average);
        EXPECT_EQ(std::get<std::int64_t>(table[c.row][8]), c.workReports);
    }
    // Checks the other columns: 5 is the status, 9 the meters used, 10 their source, and 11 the
    // official reference. A validated official figure of 90 replaces the report's own meters.
    const ExportTable table = ReportExportService::_rows({draft, official});
    EXPECT_EQ(std::get<QString>(table[1][5]), "draft");
    EXPECT_EQ(std::get<QString>(table[1][10]), "Manual provisional");
    EXPECT_EQ(std::get<QString>(table[2][10]), "Oficial validado");
    EXPECT_EQ(std::get<QString>(table[2][11]), "OF-7");
    EXPECT_DOUBLE_EQ(std::get<double>(table[2][9]), 90);
}

TEST_F(ReportExportTest, WorkbookHoldsTheSheetPartesWithNumberAndTextCells)
{
    // Runs once with no reports, to check the title row alone, and once with the full report.
    for (const QList<DailyReport> &reports : {QList<DailyReport>{}, QList<DailyReport>{fullReport()}}) {
        SCOPED_TRACE(reports.size());
        // Each share consumes one queued answer, so one is queued per loop pass.
        shell->queueShare(QStringLiteral("/elegido/informe.xlsx"));
        await(service.shareExcel(reports));
        const ScriptedShell::Call &call = shell->calls().back();
        ASSERT_EQ(call.operation, Op::ShareFile);
        const QString path = AppFolders::temporary() + "/zendrel-informe.xlsx";
        EXPECT_EQ(call.arguments, (QStringList{path, "zendrel-informe.xlsx"}));

        const Workbook book = readWorkbook(path);
        EXPECT_EQ(book.sheetNames, QStringList{"Partes"});
        // One title row plus one row per report.
        ASSERT_EQ(book.rows.size(), reports.size() + 1);
        ASSERT_EQ(book.rows[0].size(), 22);
        for (int c = 0; c < 22; ++c) {
            // Every title is a shared-string cell whose text matches columnTitles.
            EXPECT_EQ(book.rows[0][c].kind, "s");
            EXPECT_EQ(book.rows[0][c].text, ReportExportService::columnTitles()[c]);
        }
        if (reports.isEmpty())
            continue;
        // "Parte oficial" is empty and has no cell: 21 cells, the numbers as number cells.
        const QList<SheetCell> &row = book.rows[1];
        ASSERT_EQ(row.size(), 21);
        EXPECT_EQ(row[0].kind, "s");
        EXPECT_EQ(row[0].text, "PD-20260304-0A1B2C");
        EXPECT_EQ(row[10].text, "Manual provisional");
        // With the empty cell absent, every index after 10 is shifted down by one: row[11] holds
        // column 12 (4 workers), row[13] column 14 (12), row[14] column 15 (3.5), row[19] column
        // 20 (7.5) and row[20] column 21 (2 incidents).
        const std::pair<int, double> numbers[] = {{8, 1}, {11, 4}, {13, 12}, {14, 3.5}, {19, 7.5}, {20, 2}};
        for (const auto &[cell, value] : numbers) {
            EXPECT_EQ(row[cell].kind, "n") << cell;
            EXPECT_DOUBLE_EQ(row[cell].text.toDouble(), value) << cell;
        }
    }
}

TEST_F(ReportExportTest, PdfRunsOverPagesWithTheHeaderOnEach)
{
    QList<DailyReport> reports;
    // 300 sent reports of 12 m on consecutive days, with ids made unique by a zero-padded counter,
    // are enough to fill at least three pages.
    for (int i = 0; i < 300; ++i) {
        DailyReport r = sentReport(QStringLiteral("%1ab-0000-4000-8000-000000000000").arg(i, 6, 10, QLatin1Char('0')),
                                   QDate(2026, 1, 1).addDays(i), 12);
        // Crews cycle through GRUPO-01 to GRUPO-07.
        r.crewCode = QStringLiteral("GRUPO-%1").arg(i % 7 + 1, 2, 10, QLatin1Char('0'));
        reports.append(r);
    }
    // Gives the last row the 0.1 + 0.2 figure checked below, which tests that the final page is
    // complete.
    reports[299].trenches = {trench(QStringLiteral("x"), 0.1), trench(QStringLiteral("y"), 0.2)};
    // The dialog's answer is queued before printing; the test needs only the single PrintPdf call
    // and the file it names.
    shell->queuePrint(true);
    await(service.printPdf(reports));
    const QString path = AppFolders::temporary() + "/zendrel-informe.pdf";
    ASSERT_EQ(shell->count(Op::PrintPdf), 1);
    EXPECT_EQ(shell->calls().back().arguments.first(), path);

    // A4 landscape (Qt writes page sizes in whole points).
    EXPECT_THAT(run("pdfinfo", {path}).toStdString(), ::testing::ContainsRegex("Page size: +842 x 595 pts \\(A4\\)"));
    const int pages = pageCount(path);
    EXPECT_GE(pages, 3);
    QString all;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pageText(path, page);
        SCOPED_TRACE(page);
        // The report title appears on page 1 only, while the column titles and at least one row
        // appear on every page.
        EXPECT_EQ(text.contains("ZENDREL · INFORME"), page == 1);
        EXPECT_EQ(missingTitleWords(text), QStringList());
        EXPECT_TRUE(text.contains("PD-2026")) << "rows on every page";
        all += text;
    }
    // First, middle and last references are looked for in the text of all pages, so no rows are
    // lost at page breaks.
    for (const DailyReport &r : {reports.first(), reports[150], reports.last()})
        EXPECT_TRUE(all.contains(r.reference())) << r.reference().toStdString();
    EXPECT_TRUE(all.contains("12.0"));
    EXPECT_TRUE(all.contains("0.30000000000000004"));
    // simplified() joins the label when the cell wraps it over two lines.
    EXPECT_TRUE(all.simplified().contains("Manual provisional"));
}

TEST_F(ReportExportTest, PdfOfNoReportsHasTheTitleAndTheHeaderOnly)
{
    // Answers false to the print dialog; the file must be complete regardless of that answer.
    shell->queuePrint(false);
    await(service.printPdf({}));
    const QString path = AppFolders::temporary() + "/zendrel-informe.pdf";
    // With no rows, the title and the header fit on one page and no reference appears.
    EXPECT_EQ(pageCount(path), 1);
    const QString text = pageText(path, 1);
    EXPECT_TRUE(text.contains("ZENDREL · INFORME"));
    EXPECT_EQ(missingTitleWords(text), QStringList());
    EXPECT_FALSE(text.contains("PD-"));
}

TEST_F(ReportExportTest, FailuresReachTheCallerAndAGoneScreenGetsNoDialog)
{
    // The share step fails: the error is the caller's.
    shell->queueFailure(Op::ShareFile, QStringLiteral("sin permiso"));
    // The failure queued for ShareFile comes out of await as an AppError.
    EXPECT_THROW(await(service.shareExcel({fullReport()})), AppError);
    // The screen went while the file was written: no dialog opens over whatever is shown now.
    await(service.printPdf({fullReport()}, std::nullopt, [] { return static_cast<QWidget *>(nullptr); }));
    EXPECT_EQ(shell->count(Op::PrintPdf), 0);
    EXPECT_TRUE(QFile::exists(AppFolders::temporary() + "/zendrel-informe.pdf"));
    // The temporary folder cannot be made: nothing is written, nothing is shown.
    ScopedAppRoot elsewhere;
    QFile blocker(elsewhere.path() + "/temp");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(await(service.shareExcel({fullReport()})), StorageError);
    // The count stays at the one share attempted earlier, so the blocked export never reached the
    // shell.
    EXPECT_EQ(shell->count(Op::ShareFile), 1);
    // Every queued answer was consumed, so no call was skipped.
    EXPECT_EQ(shell->unusedAnswers(), 0);
}

} // namespace
} // namespace zendrel::test
