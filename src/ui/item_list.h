#pragma once

#include "ui/icons.h"

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QStringList>

#include <optional>

namespace zendrel {

// What a row of an ItemList shows, read from its model.
namespace ItemRole {
enum : int {
    Title = Qt::DisplayRole,
    Subtitle = Qt::UserRole + 1, // lines split at line breaks, as many as the list shows (setSubtitleLines)
    MarkText,   // a short text in the leading round mark
    MarkColor,  // the mark's fill; a row without one has no mark
    Trailing,   // a short word at the end ("VERDE", an amount)
    Actions,    // the names (QStringList) of the list's row actions this row offers; all when absent
};
}

struct RowAction {
    IconName icon = IconName::None;
    QString toolTip;
    QString name;
    // With a text the action is a filled button (icon and text) rather than a bare icon.
    QString text;
};

// A list of rows over any model: a leading mark, a title with a line under it, a trailing word and
// icon actions, all painted (no widget per row), so ten thousand rows scroll as smoothly as ten.
// A click or Enter on a row emits rowActivated; a click on an action emits actionTriggered.
class ItemList : public QListView {
    Q_OBJECT
public:
    explicit ItemList(QWidget *parent = nullptr);

    void addRowAction(IconName icon, const QString &toolTip, const QString &name);
    // An action drawn as the kit's filled button: the row's main step ("Corregir").
    void addRowButton(IconName icon, const QString &text, const QString &name);
    // How many lines the subtitle may take: one or two (the default), or three in a taller row.
    void setSubtitleLines(int lines);
    int subtitleLines() const { return m_subtitleLines; }
    // This list's row height: rowHeight, or threeLineRowHeight when its subtitle has three lines.
    int rowExtent() const { return m_subtitleLines > 2 ? threeLineRowHeight : rowHeight; }
    // The trailing word as a figure: bold, in the text colour (a row's total).
    void setStrongTrailing(bool strong);
    bool hasStrongTrailing() const { return m_strongTrailing; }
    // The height that shows `rows` rows without scrolling, for a list inside a scrolling page.
    int heightForRows(int rows) const;
    const QList<RowAction> &rowActions() const { return m_actions; }
    // The actions a row offers, in the list's order.
    QList<RowAction> actionsOf(const QModelIndex &index) const;
    // Where a row's action is drawn, in the viewport; empty when the row does not offer it.
    QRect actionRect(const QModelIndex &index, const QString &name) const;
    // The current row is ringed only while the keyboard moves through the list, not after a click
    // or when a sheet hands the list the focus on opening.
    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }

    static constexpr int rowHeight = 72;
    static constexpr int threeLineRowHeight = 92;

signals:
    void rowActivated(const QModelIndex &index);
    void actionTriggered(const QModelIndex &index, const QString &name);

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    // The action under a point of the viewport: its row and name.
    std::pair<QModelIndex, QString> actionAt(const QPoint &pos) const;

    QList<RowAction> m_actions;
    std::pair<QPersistentModelIndex, QString> m_pressedAction;
    bool m_strongTrailing = false;
    int m_subtitleLines = 2;
    bool m_keyboardFocus = false;
};

// A plain list of rows for the simple lists (and the gallery and benchmarks).
struct ListItem {
    QString title;
    QString subtitle;
    QString markText;
    QColor markColor;
    QString trailing;
    std::optional<QStringList> actions;
};

class ListItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(QList<ListItem> items);
    const QList<ListItem> &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ListItem> m_items;
};

} // namespace zendrel
