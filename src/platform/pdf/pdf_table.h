#pragma once

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

namespace zendrel {

// A document that is one titled table of text: the title in bold, a gap, then the header row in
// bold and the body rows. The table flows over as many pages as it needs, and the header row
// comes again at the top of every page.
struct PdfTable {
    QString title;
    double titlePoints = 20;
    double gapPoints = 12;
    // Type size of the table's cells; smaller, down to minCellPoints, when the longest words of
    // the columns would not fit side by side.
    double cellPoints = 7;
    double minCellPoints = 5;
    QStringList header;
    QList<QStringList> rows;
};

// Lays the table out on pages of `page` and writes the PDF file, replacing any earlier one.
// Column widths follow the texts: each column gets at least its longest word where the page
// allows, and what is left goes to the columns with longer texts. A cell wraps at word
// boundaries, and anywhere inside a word too long for its column.
// Blocking: run it off the user-interface thread. Throws StorageError when the file cannot be
// written.
void writePdfTable(const QString &path, const PdfTable &table, const QPageLayout &page);

} // namespace zendrel
