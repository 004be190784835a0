#include "platform/pdf/pdf_table.h"

#include "common/errors.h"

#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace zendrel {

namespace {

// Device units per inch: fine enough that type set in points lands where it should.
constexpr int kDpi = 720;
constexpr double kPadXPoints = 2;
constexpr double kPadYPoints = 1.5;
constexpr double kRulePoints = 0.5;

double units(double points) { return points * kDpi / 72.0; }

// Type for the document. No ligatures: "fi" stays two letters for searching and copying.
QFont fontFor(QPaintDevice *device, double points, bool bold)
{
    QFont font(QFont(), device);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// One cell's text laid out in its column.
struct Cell {
    std::unique_ptr<QTextLayout> layout;
    double height = 0;
};

class TableLayout {
public:
    TableLayout(QPaintDevice *device, const PdfTable &table, double width)
        : m_device(device), m_padX(units(kPadXPoints)), m_padY(units(kPadYPoints))
    {
        m_option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Smaller type before broken words: the size at which the longest words of every column
        // fit side by side, but never below the smallest size.
        double points = table.cellPoints;
        for (int attempt = 0;; ++attempt) {
            m_body = fontFor(device, points, false);
            m_bold = fontFor(device, points, true);
            const Columns columns = measureColumns(table);
            double words = 0;
            for (std::size_t c = 0; c < columns.header.size(); ++c)
                words += std::max(columns.header[c], columns.word[c]);
            if (words <= width || points <= table.minCellPoints || attempt == 3) {
                m_widths = columnWidths(columns, width);
                break;
            }
            points = std::max(table.minCellPoints, points * width / words * 0.98);
        }
    }

    // The cells of one row and its height (the tallest cell).
    std::pair<std::vector<Cell>, double> layRow(const QStringList &texts, bool header) const
    {
        std::vector<Cell> cells;
        cells.reserve(m_widths.size());
        double height = 0;
        const QFont &font = header ? m_bold : m_body;
        const double lineHeight = QFontMetricsF(font, m_device).height();
        for (std::size_t c = 0; c < m_widths.size(); ++c) {
            const QString text = c < std::size_t(texts.size()) ? texts[qsizetype(c)] : QString();
            Cell cell;
            cell.layout = std::make_unique<QTextLayout>(text, font, m_device);
            cell.layout->setTextOption(m_option);
            cell.layout->beginLayout();
            double y = 0;
            const double lineWidth = std::max(1.0, m_widths[c] - 2 * m_padX);
            for (QTextLine line = cell.layout->createLine(); line.isValid(); line = cell.layout->createLine()) {
                line.setLineWidth(lineWidth);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            cell.layout->endLayout();
            cell.height = std::max(y, lineHeight) + 2 * m_padY;
            height = std::max(height, cell.height);
            cells.push_back(std::move(cell));
        }
        return {std::move(cells), height};
    }

    void drawRow(QPainter &painter, const std::vector<Cell> &cells, double top, double height, bool header) const
    {
        const double total = std::accumulate(m_widths.begin(), m_widths.end(), 0.0);
        if (header)
            painter.fillRect(QRectF(0, top, total, height), QColor(0xE8, 0xEC, 0xEA));
        double x = 0;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            cells[c].layout->draw(&painter, QPointF(x + m_padX, top + m_padY));
            x += m_widths[c];
        }
        painter.save();
        painter.setPen(QPen(QColor(0x9A, 0xA3, 0x9F), units(kRulePoints)));
        painter.drawRect(QRectF(0, top, total, height));
        x = 0;
        for (std::size_t c = 0; c + 1 < m_widths.size(); ++c) {
            x += m_widths[c];
            painter.drawLine(QPointF(x, top), QPointF(x, top + height));
        }
        painter.restore();
    }

private:

    // The width of a text on one line, measured as the cells lay it out (font metrics alone come
    // out a little narrower on the PDF device, and words would break). Reports repeat most of
    // their values, so each text is measured once per font.
    double advance(const QString &text, const QFont &font, QHash<QString, double> &known) const
    {
        if (text.isEmpty())
            return 0;
        if (const auto found = known.constFind(text); found != known.cend())
            return *found;
        QTextLayout layout(text, font, m_device);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setNumColumns(int(text.size()));
        layout.endLayout();
        const double width = line.naturalTextWidth();
        known.insert(text, width);
        return width;
    }

    // Per column, padding included: the longest word of its title; the longest word of nine in
    // ten of its values and of all of them; its longest text (title or value) on one line.
    struct Columns {
        std::vector<double> header;
        std::vector<double> usualWord;
        std::vector<double> word;
        std::vector<double> text;
    };

    Columns measureColumns(const PdfTable &table) const
    {
        const std::size_t count = std::size_t(table.header.size());
        const std::vector<double> zero(count, 0);
        Columns columns{zero, zero, zero, zero};
        QHash<QString, double> bodyWidths, boldWidths;
        static const QRegularExpression space(QStringLiteral("\\s+"));
        for (std::size_t c = 0; c < count; ++c) {
            const QString &title = table.header[qsizetype(c)];
            for (const QString &word : title.split(space, Qt::SkipEmptyParts))
                columns.header[c] = std::max(columns.header[c], advance(word, m_bold, boldWidths));
            columns.text[c] = advance(title, m_bold, boldWidths);
        }
        std::vector<std::vector<double>> longestWords(count);
        for (const QStringList &row : table.rows) {
            for (std::size_t c = 0; c < count && c < std::size_t(row.size()); ++c) {
                const QString &value = row[qsizetype(c)];
                const QStringList words = value.split(space, Qt::SkipEmptyParts);
                double longest = 0;
                for (const QString &word : words)
                    longest = std::max(longest, advance(word, m_body, bodyWidths));
                longestWords[c].push_back(longest);
                if (words.size() > 1)
                    columns.text[c] = std::max(columns.text[c], advance(value, m_body, bodyWidths));
            }
        }
        const double pad = 2 * m_padX + 1;
        for (std::size_t c = 0; c < count; ++c) {
            std::vector<double> &longest = longestWords[c];
            if (!longest.empty()) {
                const auto usual = longest.begin() + std::ptrdiff_t((longest.size() - 1) * 9 / 10);
                std::nth_element(longest.begin(), usual, longest.end());
                columns.usualWord[c] = *usual;
                columns.word[c] = *std::max_element(longest.begin(), longest.end());
            }
            columns.header[c] += pad;
            columns.usualWord[c] += pad;
            columns.word[c] += pad;
            columns.text[c] = std::max(columns.word[c], columns.text[c] + pad);
        }
        return columns;
    }

    // Widens columns to `target` where it is more than they have, narrowest need first, as far
    // as the width allows.
    static void widen(std::vector<double> &least, double &leastSum, const std::vector<double> &target, double width)
    {
        std::vector<std::size_t> byNeed;
        for (std::size_t c = 0; c < least.size(); ++c) {
            if (target[c] > least[c])
                byNeed.push_back(c);
        }
        std::stable_sort(byNeed.begin(), byNeed.end(), [&](std::size_t a, std::size_t b) {
            return target[a] - least[a] < target[b] - least[b];
        });
        for (std::size_t c : byNeed) {
            const double need = target[c] - least[c];
            if (leastSum + need > width)
                break;
            least[c] = target[c];
            leastSum += need;
        }
    }

    // Every title word whole; then the words of nine values in ten, and then of all values, of
    // as many columns as the width allows; what is left goes to the columns whose values would
    // rather be on one line, in proportion to how much more they would like.
    static std::vector<double> columnWidths(const Columns &columns, double width)
    {
        const std::size_t count = columns.header.size();
        std::vector<double> least = columns.header;
        double leastSum = std::accumulate(least.begin(), least.end(), 0.0);
        if (leastSum > width) { // not even the titles fit: narrower in proportion, words broken
            for (double &w : least)
                w *= width / leastSum;
            return least;
        }
        widen(least, leastSum, columns.usualWord, width);
        widen(least, leastSum, columns.word, width);
        std::vector<double> wanted(count, 0);
        for (std::size_t c = 0; c < count; ++c)
            wanted[c] = std::max(least[c], columns.text[c]);
        const double wantedSum = std::accumulate(wanted.begin(), wanted.end(), 0.0);
        std::vector<double> widths(count, 0);
        for (std::size_t c = 0; c < count; ++c) {
            if (wantedSum <= width) // every value on one line: spread the room left evenly
                widths[c] = wanted[c] + (width - wantedSum) / double(count);
            else
                widths[c] = least[c] + (width - leastSum) * (wanted[c] - least[c]) / (wantedSum - leastSum);
        }
        return widths;
    }

    QPaintDevice *m_device;
    QFont m_body;
    QFont m_bold;
    double m_padX;
    double m_padY;
    QTextOption m_option;
    std::vector<double> m_widths;
};

} // namespace

void writePdfTable(const QString &path, const PdfTable &table, const QPageLayout &page)
{
    QPdfWriter writer(path);
    writer.setResolution(kDpi);
    writer.setPageLayout(page);
    writer.setTitle(table.title);
    writer.setCreator(QStringLiteral("Zendrel"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw StorageError(QStringLiteral("No se pudo escribir el documento %1").arg(QDir::toNativeSeparators(path)));

    const QRectF area(QPointF(0, 0), QSizeF(page.paintRectPixels(kDpi).size()));
    const QFont titleFont = fontFor(&writer, table.titlePoints, true);
    painter.setFont(titleFont);
    painter.setPen(Qt::black);
    const double titleHeight = QFontMetricsF(titleFont, &writer).height();
    painter.drawText(QRectF(0, 0, area.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, table.title);
    double y = titleHeight + units(table.gapPoints);

    const TableLayout layout(&writer, table, area.width());
    auto [header, headerHeight] = layout.layRow(table.header, true);
    layout.drawRow(painter, header, y, headerHeight, true);
    y += headerHeight;
    double pageTop = y; // where the first body row of this page goes
    for (const QStringList &texts : table.rows) {
        auto [cells, height] = layout.layRow(texts, false);
        // A row taller than a whole page is drawn where it starts and cut at the margin.
        if (y + height > area.height() && y > pageTop) {
            if (!writer.newPage())
                throw StorageError(QStringLiteral("No se pudo añadir una página al documento"));
            layout.drawRow(painter, header, 0, headerHeight, true);
            y = headerHeight;
            pageTop = y;
        }
        layout.drawRow(painter, cells, y, height, false);
        y += height;
    }
    if (!painter.end())
        throw StorageError(QStringLiteral("No se pudo escribir el documento %1").arg(QDir::toNativeSeparators(path)));
}

} // namespace zendrel
