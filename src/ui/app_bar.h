#pragma once

#include "ui/icons.h"

#include <QCoro/QCoroTask>
#include <QFont>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace zendrel {

// The title bar of a page: optional back button, a title with a small subtitle under it, and
// icon actions on the right. Each action is a QAction (enable, hide, tooltip through it) shown as
// a QToolButton that carries the same objectName, so tests find it by name. Actions that do not
// fit beside the title move, last first, into a pop-up menu behind a "more" button, where they
// keep their texts and objectNames; titles too long for what is left end in "…".
class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    void setSubtitle(const QString &subtitle); // hidden when empty
    QString subtitle() const;
    // The screens' home title is set in heavy type.
    void setTitleWeight(QFont::Weight weight);

    QAction *addIconAction(IconName icon, const QString &toolTip, const QString &objectName);
    QAction *action(const QString &objectName) const;
    QToolButton *button(const QString &objectName) const;
    QList<QAction *> iconActions() const { return m_actions; }
    void clearIconActions();
    // Any widget at the right end, after the actions (e.g. a progress indicator).
    void addTrailingWidget(QWidget *widget);

    // The visible actions that live in the pop-up menu for want of room, in their order.
    QList<QAction *> overflowActions() const;
    QToolButton *overflowButton() const { return m_more; }
    // Opens the pop-up menu of the actions that did not fit; a choice triggers its action.
    QCoro::Task<> openOverflow();

    void setBackVisible(bool visible);
    bool isBackVisible() const;
    QToolButton *backButton() const { return m_back; }

signals:
    void backClicked();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // Decides which actions show as buttons and elides the titles into the room left.
    void arrange();

    QToolButton *m_back;
    QLabel *m_title;
    QLabel *m_subtitle;
    QString m_titleText;
    QString m_subtitleText;
    QHBoxLayout *m_actionsLayout;
    QHBoxLayout *m_trailingLayout;
    QToolButton *m_more;
    QList<QAction *> m_actions;
    QList<QToolButton *> m_buttons;
    int m_shownButtons = 0;
};

} // namespace zendrel
