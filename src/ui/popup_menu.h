#pragma once

#include "ui/icons.h"
#include "ui/overlay.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class QPushButton;

namespace zendrel {

struct MenuItem {
    IconName icon = IconName::None;
    QString text;
    QString objectName;
    bool enabled = true;
};

// A short list of choices that opens beside the widget that asked for it (an overflow button, a
// row's action), inside the window like the kit's dialogs: no scrim, and a click anywhere else,
// Escape or the page going closes it without a choice. Up and Down move between the choices.
class PopupMenu : public Overlay {
    Q_OBJECT
public:
    // `at`: the part of the anchor to open beside (a row's action in a list), in its coordinates;
    // empty for the whole anchor.
    PopupMenu(QWidget *anchor, QList<MenuItem> items, QRect at = {});
    ~PopupMenu() override;

    // Opens a menu by `anchor`; the index of the chosen item, or nothing when it was closed.
    static QCoro::Task<std::optional<int>> choose(QWidget *anchor, QList<MenuItem> items, QRect at = {});

    // For tests: the menus that are open, oldest first, and the top one.
    static QList<PopupMenu *> openMenus();
    static PopupMenu *current();

    QStringList texts() const;
    // The item with this text or objectName, or null.
    QPushButton *item(const QString &textOrName) const;
    // Chooses the enabled item with this text or objectName, as a click would.
    bool trigger(const QString &textOrName);

protected:
    void layoutPanel() override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QPointer<QWidget> m_anchor;
    QRect m_at;
    QRect m_anchorRect;
    QList<QPushButton *> m_items;
    QWidget *m_list;
};

} // namespace zendrel
