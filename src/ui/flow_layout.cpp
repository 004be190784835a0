/*
 * Implements FlowLayout as a height-for-width layout in which arrange does all the row breaking,
 * both for measuring and for placing. heightForWidth runs arrange on a zero-height rectangle
 * without moving anything. setGeometry runs it on the real rectangle and moves the items. The
 * layout owns its items and deletes them when destroyed.
 */
#include "ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace zendrel {

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() { qDeleteAll(m_items); }

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *FlowLayout::takeAt(int index)
{
    // An out-of-range index gives null, as QLayout's takeAt contract requires.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The minimum is the largest item minimum, since each item can sit on a row of its own.
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything is what it would like.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? spacing() : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    QList<std::pair<QLayoutItem *, QRect>> row;
    int x = area.x();
    int rowHeight = 0;
    auto place = [&] {
        for (auto &[item, r] : row) {
            // Items are placed only once the row's height is known, so each lines up on its bottom
            // with the tallest item in the row.
            r.moveBottom(y + rowHeight - 1);
            if (apply)
                item->setGeometry(r);
        }
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // An item wider than the area is narrowed to the area's width.
        const int width = std::min(hint.width(), area.width());
        // A new row starts only when the row already holds an item and this one would pass the
        // right edge. With an area from 0 to 399, x at 300 and width 120, 420 > 400, so the item
        // moves down.
        if (x > area.x() && x + width > area.right() + 1) {
            place();
            x = area.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        row.append({item, QRect(x, y, width, hint.height())});
        x += width + spacing();
        rowHeight = std::max(rowHeight, hint.height());
    }
    place();
    // The height is measured from the rect's top, so the top margin is included through area.y,
    // and the bottom margin is added.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}

} // namespace zendrel
