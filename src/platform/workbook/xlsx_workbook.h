#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <variant>

namespace zendrel {

// A cell of a sheet: a whole number and a decimal are number cells, a text a text cell.
using WorkbookCell = std::variant<std::int64_t, double, QString>;

// Writes an XLSX workbook with one sheet of the given name holding the rows in order (the first
// row at the top), replacing any earlier file. Empty texts leave their cells empty.
// Blocking: run it off the user-interface thread. Throws StorageError when the workbook cannot be
// written.
void writeXlsxSheet(const QString &path, const QString &sheetName, const QList<QList<WorkbookCell>> &rows);

} // namespace zendrel
