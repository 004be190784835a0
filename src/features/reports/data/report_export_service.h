#pragma once

#include "features/reports/domain/daily_report.h"
#include "platform/workbook/xlsx_workbook.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zendrel {

class Shell;

// A value of the export table: a whole number, a decimal or a text.
using ExportValue = WorkbookCell;
using ExportTable = QList<QList<ExportValue>>;

// The window an export's dialog belongs to, asked when the dialog is about to open: the screen
// that started the export, or null once that screen has gone, and then no dialog opens.
using DialogOwner = std::function<QWidget *()>;

// Turns reports into one table, one row per report, and prints it as a PDF through the print
// dialog or writes it as an Excel workbook and offers it through the share step of the shell.
// Keeps no state; the files go to the temporary folder, replacing the previous export.
class ReportExportService {
public:
    explicit ReportExportService(std::shared_ptr<Shell> shell);

    static const QStringList &columnTitles();

    // The column titles, then one row per report in the given order. The daily columns come
    // from the sent reports of `dailySource` when given, else of `reports`, grouped by crew and
    // day; a report whose day has none there shows its own figures. Reads the productivity rules:
    // call it on the user-interface thread.
    static ExportTable _rows(const QList<DailyReport> &reports,
                             const std::optional<QList<DailyReport>> &dailySource = std::nullopt);

    // How a value is written in the PDF: whole numbers as they are, decimals in their shortest
    // exact form with a decimal point (12.0, 0.30000000000000004), texts unchanged.
    static QString plainText(const ExportValue &value);

    // A4 landscape with 2 cm margins.
    static QPageLayout pageLayout();
    static QString pdfPath();
    // "zendrel-informe.xlsx" in the temporary folder.
    static QString excelPath();

    // Lays the table out as a PDF ("ZENDREL · INFORME") and opens the print dialog with it;
    // completes when the dialog is done. Failures reach the caller.
    QCoro::Task<> printPdf(QList<DailyReport> reports, std::optional<QList<DailyReport>> dailySource = std::nullopt,
                           DialogOwner owner = {});
    // Writes the table as a workbook with the one sheet "Partes" and offers the file through the
    // shell's share step; completes when that is done. Failures reach the caller.
    QCoro::Task<> shareExcel(QList<DailyReport> reports, std::optional<QList<DailyReport>> dailySource = std::nullopt,
                             DialogOwner owner = {});

private:
    std::shared_ptr<Shell> m_shell;
};

} // namespace zendrel
