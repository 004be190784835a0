/*
 * Writes one sheet of cells to an XLSX file through libxlsxwriter in a single blocking pass. The
 * workbook is created, each cell is written row by row according to its variant type, and the
 * workbook is always closed; after any failure the file is removed and StorageError is thrown.
 */
#include "platform/workbook/xlsx_workbook.h"

#include "common/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace zendrel {

namespace {

// Builds the error for a failed write from the native form of the path and the library's own
// message for the error code.
StorageError failure(const QString &path, lxw_error error)
{
    return StorageError(QStringLiteral("No se pudo escribir el libro %1: %2")
                            .arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

void writeXlsxSheet(const QString &path, const QString &sheetName, const QList<QList<WorkbookCell>> &rows)
{
    const QByteArray file = QFile::encodeName(path);
    // The library keeps its working files beside the workbook rather than in the system's
    // temporary folder, which may not be writable for the user.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Zero-initialized so every option except tmpdir keeps the library default; tmpdir points into
    // folder, which must stay alive until workbook_close.
    lxw_workbook_options options{};
    options.tmpdir = folder.data();
    lxw_workbook *workbook = workbook_new_opt(file.constData(), &options);
    if (!workbook)
        throw StorageError(QStringLiteral("No se pudo crear el libro %1").arg(QDir::toNativeSeparators(path)));
    const QByteArray name = sheetName.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, name.constData());
    // A null sheet becomes an error here, so the loops are skipped while the workbook is still
    // closed and the file removed.
    lxw_error error = sheet ? LXW_NO_ERROR : LXW_ERROR_SHEETNAME_ALREADY_USED;
    // Both loops stop at the first cell that fails to write.
    for (qsizetype r = 0; r < rows.size() && error == LXW_NO_ERROR; ++r) {
        const QList<WorkbookCell> &row = rows[r];
        for (qsizetype c = 0; c < row.size() && error == LXW_NO_ERROR; ++c) {
            const auto line = lxw_row_t(r);
            const auto column = lxw_col_t(c);
            if (const auto *whole = std::get_if<std::int64_t>(&row[c]))
                error = worksheet_write_number(sheet, line, column, double(*whole), nullptr);
            else if (const auto *decimal = std::get_if<double>(&row[c]))
                error = worksheet_write_number(sheet, line, column, *decimal, nullptr);
            else if (const QString &text = std::get<QString>(row[c]); !text.isEmpty())
                error = worksheet_write_string(sheet, line, column, text.toUtf8().constData(), nullptr);
        }
    }
    // Closing writes the file and frees the workbook, also after a failed cell.
    const lxw_error closed = workbook_close(workbook);
    // An error from a cell is reported in preference to an error from closing.
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR) {
        QFile::remove(path);
        throw failure(path, error);
    }
}

} // namespace zendrel
