/*
 * Paints and hit-tests the rows of ItemList through a private delegate, and serves plain rows
 * through ListItemsModel. One function, layoutRow, places a row's mark, text, trailing word and
 * actions from the row rectangle and measured widths. Painting and the click and tooltip lookups
 * (actionRect, actionAt via layoutOf) all call it, so what is drawn and what is hit come from one
 * calculation. The delegate caches fonts and metrics per base font and trailing style. A press
 * records the action under the pointer and the release emits actionTriggered only on that same
 * action, while Enter or a plain row click emits rowActivated.
 */
#include "ui/item_list.h"

#include "core/theme/app_theme.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace zendrel {

namespace {

// Sizes in pixels: side padding, the round mark's diameter, an icon action's square and the gap
// between neighbouring actions.
constexpr int kPadding = 16;
constexpr int kMark = 40;
constexpr int kAction = 40;
constexpr int kActionGap = 4;
// A filled button in a row: as tall as an icon action, padded like the kit's buttons.
constexpr int kButtonIcon = 18;
constexpr int kButtonStart = 16;
constexpr int kButtonIconGap = 8;
constexpr int kButtonEnd = 20;
// The right padding used instead of kPadding when a row has actions.
constexpr int kEndPadding = 8;
// Measured text can come out a pixel wider when drawn; the slack keeps it from being elided.
constexpr int kTextSlack = 2;

// Where the parts of one row go; worked out the same way for painting and for clicks.
struct RowLayout {
    QRect mark;
    QRect text;
    QRect trailing;
    QList<QRect> actions;
};

// Works inward from both ends: the mark from the left, the actions from the right (last action
// first), then the trailing word; the text takes what is left. Example: a 400-wide row at x 0 with
// a mark, one 40-wide action and no trailing word: the mark spans 16..55 so left is 72; right
// starts at 392, the action spans 352..391, right drops to 348 and then by 12 to 336, so the text
// is 264 wide.
RowLayout layoutRow(const QRect &r, bool hasMark, const QList<int> &actionWidths, int trailingWidth)
{
    const auto actionCount = int(actionWidths.size());
    RowLayout l;
    int left = r.left() + kPadding;
    if (hasMark) {
        // The +1 evens out the gaps: in a 72-pixel row from 0 the centre y is 35, so the mark
        // spans 16..55 with 16 pixels free above and below.
        l.mark = QRect(left, r.center().y() - kMark / 2 + 1, kMark, kMark);
        left = l.mark.right() + 1 + kPadding;
    }
    // r.right() + 1 is the exclusive right edge of the row.
    int right = r.right() + 1 - (actionCount > 0 ? kEndPadding : kPadding);
    for (int i = actionCount - 1; i >= 0; --i) {
        const int w = actionWidths[i];
        l.actions.prepend(QRect(right - w, r.center().y() - kAction / 2 + 1, w, kAction));
        right -= w + kActionGap;
    }
    // After the loop right sits one kActionGap left of the first action; this widens that gap to a
    // full kPadding between the text and the actions.
    if (actionCount > 0)
        right -= kPadding - kActionGap;
    if (trailingWidth > 0) {
        // The trailing word gets at most a third of the remaining width so the title keeps the
        // rest; a longer word is elided when painted.
        const int w = std::min(trailingWidth, (right - left) / 3);
        l.trailing = QRect(right - w, r.top(), w, r.height());
        right -= w + kPadding;
    }
    // max(0, ...) stops the text width going negative when mark, actions and trailing word fill a
    // narrow row.
    l.text = QRect(left, r.top(), std::max(0, right - left), r.height());
    return l;
}

// Paints every row from its model roles and the list's settings; the list asks it for a row's
// layout through layoutOf to find where actions are.
class ItemDelegate : public QStyledItemDelegate {
public:
    explicit ItemDelegate(ItemList *list) : QStyledItemDelegate(list), m_list(list) {}

    // Only the height matters to the list: every row gets the list's row extent, which
    // setUniformItemSizes depends on.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {kPadding * 2 + kMark, m_list->rowExtent()};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const AppTheme &t = AppTheme::light();
        // Refreshes the cached fonts and metrics before any text is measured for this row.
        fonts(option.font);
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Selection is checked first, so a selected row under the pointer keeps the stronger fill.
        if (option.state & QStyle::State_Selected)
            p->fillRect(r, t.surfaceContainer);
        else if (option.state & QStyle::State_MouseOver)
            p->fillRect(r, t.surfaceContainerLow);

        const QColor markColor = index.data(ItemRole::MarkColor).value<QColor>();
        const QString trailing = index.data(ItemRole::Trailing).toString();
        const QList<RowAction> actions = m_list->actionsOf(index);
        const RowLayout l = layoutRow(r, markColor.isValid(), actionWidths(actions), trailingWidth(trailing));

        if (markColor.isValid()) {
            p->setPen(Qt::NoPen);
            p->setBrush(markColor);
            p->drawEllipse(l.mark);
            p->setFont(m_markFont);
            // A dark mark (grey level under 150 of 255) takes the on-primary text colour, a light
            // one the on-surface colour.
            p->setPen(qGray(markColor.rgb()) < 150 ? t.onPrimary : t.onSurface);
            p->drawText(l.mark, Qt::AlignCenter, index.data(ItemRole::MarkText).toString());
        }

        const QString title = index.data(ItemRole::Title).toString();
        // The lines under the title, split at line breaks, as many as the list shows.
        const QStringList subtitle =
            index.data(ItemRole::Subtitle).toString().split(QLatin1Char('\n')).mid(0, m_list->subtitleLines());
        const int titleHeight = m_titleMetrics.height();
        const int lineHeight = m_subtitleMetrics.height();
        // An empty subtitle takes no height; otherwise each line takes its height plus a 2-pixel
        // gap, e.g. two 16-pixel lines take 36.
        const int subtitleHeight = subtitle.first().isEmpty() && subtitle.size() == 1 ? 0 : (lineHeight + 2) * int(subtitle.size());
        // Centres the title and subtitle block on the row, with the same +1 as the mark.
        const int top = r.center().y() + 1 - (titleHeight + subtitleHeight) / 2;
        p->setFont(m_titleFont);
        p->setPen(t.onSurface);
        p->drawText(QRect(l.text.left(), top, l.text.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    m_titleMetrics.elidedText(title, Qt::ElideRight, l.text.width()));
        if (subtitleHeight > 0) {
            p->setFont(m_subtitleFont);
            p->setPen(t.onSurfaceVariant);
            for (qsizetype i = 0; i < subtitle.size(); ++i) {
                p->drawText(QRect(l.text.left(), top + titleHeight + 2 + int(i) * (lineHeight + 2), l.text.width(), lineHeight),
                            Qt::AlignLeft | Qt::AlignVCenter,
                            m_subtitleMetrics.elidedText(subtitle[i], Qt::ElideRight, l.text.width()));
            }
        }
        if (!trailing.isEmpty()) {
            p->setFont(m_trailingFont);
            p->setPen(m_list->hasStrongTrailing() ? t.onSurface : t.onSurfaceVariant);
            p->drawText(l.trailing, Qt::AlignRight | Qt::AlignVCenter,
                        m_trailingMetrics.elidedText(trailing, Qt::ElideRight, l.trailing.width()));
        }
        // actions and l.actions share indexes because the layout was built from this same list's
        // widths.
        for (qsizetype i = 0; i < actions.size(); ++i) {
            if (actions[i].text.isEmpty()) {
                // An icon action's icon is inset 8 pixels on each side of its 40-pixel square, so
                // it is drawn 24 pixels wide.
                const QRectF icon = QRectF(l.actions[i]).adjusted(8, 8, -8, -8);
                Icons::paint(*p, icon, actions[i].icon, t.onSurfaceVariant);
            } else {
                paintButton(p, l.actions[i], actions[i]);
            }
        }

        p->setPen(t.outlineVariant);
        // The divider starts at the text's left edge, so it runs under the text but not under the
        // mark; the half pixel puts the line on the row's last pixel row.
        p->drawLine(QPointF(l.text.left(), r.bottom() + 0.5), QPointF(r.right(), r.bottom() + 0.5));
        if ((option.state & QStyle::State_HasFocus) && m_list->showsFocusRing()) {
            p->setPen(QPen(t.primary, 2));
            p->setBrush(Qt::NoBrush);
            p->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
        }
        p->restore();
    }

    // Gives the layout paint would compute for this row, using the list's font since no style
    // option is at hand; callers pass visualRect, so the rectangles are in viewport coordinates.
    RowLayout layoutOf(const QModelIndex &index, const QRect &rect) const
    {
        fonts(m_list->font());
        const QString trailing = index.data(ItemRole::Trailing).toString();
        return layoutRow(rect, index.data(ItemRole::MarkColor).value<QColor>().isValid(),
                         actionWidths(m_list->actionsOf(index)), trailingWidth(trailing));
    }

private:
    // An icon action is kAction wide; a button adds its padding, icon, gap, text width and slack,
    // e.g. 80-pixel text gives 16 + 18 + 8 + 80 + 2 + 20 = 144.
    QList<int> actionWidths(const QList<RowAction> &actions) const
    {
        QList<int> widths;
        widths.reserve(actions.size());
        for (const RowAction &a : actions) {
            widths.append(a.text.isEmpty() ? kAction
                                           : kButtonStart + kButtonIcon + kButtonIconGap +
                                                 m_buttonMetrics.horizontalAdvance(a.text) + kTextSlack + kButtonEnd);
        }
        return widths;
    }

    // The kit's filled button, painted: a primary pill with its icon and text in the on-primary colour.
    void paintButton(QPainter *p, const QRect &at, const RowAction &action) const
    {
        const AppTheme &t = AppTheme::light();
        p->setPen(Qt::NoPen);
        p->setBrush(t.primary);
        p->drawRoundedRect(QRectF(at), at.height() / 2.0, at.height() / 2.0);
        const QRectF icon(at.left() + kButtonStart, at.center().y() + 1 - kButtonIcon / 2.0, kButtonIcon, kButtonIcon);
        Icons::paint(*p, icon, action.icon, t.onPrimary);
        p->setFont(m_buttonFont);
        p->setPen(t.onPrimary);
        const int textLeft = int(icon.right()) + kButtonIconGap;
        // The text box ends kButtonEnd before the pill's edge plus the slack, the same width
        // actionWidths measured, so the measured text fits inside it.
        p->drawText(QRect(textLeft, at.top(), at.right() + 1 - kButtonEnd + kTextSlack - textLeft, at.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, action.text);
    }

    int trailingWidth(const QString &trailing) const
    {
        return trailing.isEmpty() ? 0 : m_trailingMetrics.horizontalAdvance(trailing) + kTextSlack;
    }

    // Fonts and their metrics, worked out once per base font rather than for every row painted.
    void fonts(const QFont &base) const
    {
        // Rebuilt on first use, when the base font changes, or when the trailing style changes,
        // since the trailing font depends on it.
        if (m_base == base && m_ready && m_strong == m_list->hasStrongTrailing())
            return;
        m_strong = m_list->hasStrongTrailing();
        m_base = base;
        m_ready = true;
        m_titleFont = AppTheme::font(TextRole::Subtitle, base);
        m_subtitleFont = AppTheme::font(TextRole::Body, base);
        m_markFont = AppTheme::font(TextRole::Label, base);
        m_trailingFont = AppTheme::font(m_list->hasStrongTrailing() ? TextRole::Strong : TextRole::Label, base);
        m_titleMetrics = QFontMetrics(m_titleFont);
        m_subtitleMetrics = QFontMetrics(m_subtitleFont);
        m_trailingMetrics = QFontMetrics(m_trailingFont);
        m_buttonFont = AppTheme::font(TextRole::Label, base);
        m_buttonMetrics = QFontMetrics(m_buttonFont);
    }

    ItemList *m_list;
    // Mutable so the const paint and layout paths can refresh the cache.
    mutable bool m_ready = false;
    mutable bool m_strong = false;
    mutable QFont m_base;
    mutable QFont m_titleFont, m_subtitleFont, m_markFont, m_trailingFont, m_buttonFont;
    // QFontMetrics needs a font to be built; fonts() replaces these before any measuring.
    mutable QFontMetrics m_titleMetrics{QFont()}, m_subtitleMetrics{QFont()}, m_trailingMetrics{QFont()},
        m_buttonMetrics{QFont()};
};

} // namespace

ItemList::ItemList(QWidget *parent) : QListView(parent)
{
    setObjectName(QStringLiteral("itemList"));
    setItemDelegate(new ItemDelegate(this));
    // Every row is as tall as the others: the view never measures ten thousand rows.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    // Mouse tracking and hover events let State_MouseOver reach the delegate so the hover fill
    // follows the pointer.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // Left presses on actions never reach QListView (see mousePressEvent), so an action click does
    // not also activate its row.
    connect(this, &QListView::clicked, this, &ItemList::rowActivated);
}

void ItemList::addRowAction(IconName icon, const QString &toolTip, const QString &name)
{
    m_actions.append(RowAction{icon, toolTip, name});
    viewport()->update();
}

void ItemList::addRowButton(IconName icon, const QString &text, const QString &name)
{
    // The text is kept as both tooltip and label; a non-empty text is what makes the row draw a
    // filled button.
    m_actions.append(RowAction{icon, text, name, text});
    viewport()->update();
}

void ItemList::setSubtitleLines(int lines)
{
    // Out-of-range values are clamped, e.g. 5 becomes 3, which switches rowExtent to
    // threeLineRowHeight.
    m_subtitleLines = std::clamp(lines, 1, 3);
    // Every row changes height: the view lays its rows out again.
    doItemsLayout();
}

void ItemList::setStrongTrailing(bool strong)
{
    m_strongTrailing = strong;
    viewport()->update();
}

int ItemList::heightForRows(int rows) const { return rows * rowExtent() + 2 * frameWidth(); }

// Without an Actions role a row offers every list action; with one, only the named ones, in the
// list's order rather than the names' order, so unknown names are ignored and an empty list offers
// none.
QList<RowAction> ItemList::actionsOf(const QModelIndex &index) const
{
    const QVariant offered = index.data(ItemRole::Actions);
    if (!offered.isValid())
        return m_actions;
    const QStringList names = offered.toStringList();
    QList<RowAction> result;
    for (const RowAction &a : m_actions)
        if (names.contains(a.name))
            result.append(a);
    return result;
}

QRect ItemList::actionRect(const QModelIndex &index, const QString &name) const
{
    const QList<RowAction> actions = actionsOf(index);
    // The cast depends on the item delegate still being the ItemDelegate installed in the
    // constructor.
    const RowLayout l = static_cast<ItemDelegate *>(itemDelegate())->layoutOf(index, visualRect(index));
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (actions[i].name == name)
            return l.actions[i];
    return {};
}

// Returns an empty pair when the point is on no row, or on a row but outside its actions.
std::pair<QModelIndex, QString> ItemList::actionAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return {};
    const QList<RowAction> actions = actionsOf(index);
    const RowLayout l = static_cast<ItemDelegate *>(itemDelegate())->layoutOf(index, visualRect(index));
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (l.actions[i].contains(pos))
            return {index, actions[i].name};
    return {};
}

void ItemList::mousePressEvent(QMouseEvent *e)
{
    // A mouse press leaves keyboard mode, so the focus ring goes away.
    m_keyboardFocus = false;
    const auto [index, name] = actionAt(e->position().toPoint());
    // Recorded even when no action was hit; the empty name then sends the release on to QListView.
    m_pressedAction = {index, name};
    // A left press on an action is consumed so the list neither selects the row nor starts a
    // click; other buttons fall through.
    if (!name.isEmpty() && e->button() == Qt::LeftButton) {
        e->accept();
        return;
    }
    QListView::mousePressEvent(e);
}

void ItemList::mouseReleaseEvent(QMouseEvent *e)
{
    // exchange clears the recorded press whatever happens next.
    const auto pressed = std::exchange(m_pressedAction, {});
    if (!pressed.second.isEmpty() && e->button() == Qt::LeftButton) {
        // Only a release on the action pressed counts, as with any button.
        const auto [index, name] = actionAt(e->position().toPoint());
        if (index == pressed.first && name == pressed.second)
            emit actionTriggered(index, name);
        // The release is swallowed even off the action, matching the press that was swallowed.
        e->accept();
        return;
    }
    QListView::mouseReleaseEvent(e);
}

void ItemList::focusInEvent(QFocusEvent *e)
{
    // Only Tab and Backtab count as arriving by keyboard; focus from a click or from code shows no
    // ring.
    m_keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
    QListView::focusInEvent(e);
}

void ItemList::keyPressEvent(QKeyEvent *e)
{
    // Any key press switches to keyboard mode and repaints so the ring appears at once.
    if (!m_keyboardFocus) {
        m_keyboardFocus = true;
        viewport()->update();
    }
    // Enter on a current row emits rowActivated and is not passed on to QListView.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit rowActivated(currentIndex());
        e->accept();
        return;
    }
    QListView::keyPressEvent(e);
}

bool ItemList::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const auto [index, name] = actionAt(help->pos());
        for (const RowAction &a : std::as_const(m_actions)) {
            if (!name.isEmpty() && a.name == name) {
                // The action's rectangle is given as the tooltip's region, so the tip hides once
                // the pointer leaves that action.
                QToolTip::showText(help->globalPos(), a.toolTip, viewport(), actionRect(index, name));
                return true;
            }
        }
    }
    return QListView::viewportEvent(e);
}

void ListItemsModel::setItems(QList<ListItem> items)
{
    // A model reset makes every view reread all rows and invalidates persistent indexes, including
    // a recorded pressed action's.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

// A flat list: only the invisible root has rows.
int ListItemsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant ListItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ListItem &item = m_items[index.row()];
    switch (role) {
    case ItemRole::Title:
        return item.title;
    case ItemRole::Subtitle:
        return item.subtitle;
    case ItemRole::MarkText:
        return item.markText;
    case ItemRole::MarkColor:
        // An invalid colour becomes an empty QVariant, which paint reads as a row without a mark.
        return item.markColor.isValid() ? QVariant(item.markColor) : QVariant();
    case ItemRole::Trailing:
        return item.trailing;
    case ItemRole::Actions:
        // No list means all actions; a present but empty list means none.
        return item.actions ? QVariant(*item.actions) : QVariant();
    default:
        return {};
    }
}

} // namespace zendrel
