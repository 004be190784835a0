#pragma once

#include "ui/icons.h"

#include <QFont>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace zendrel {

// The title bar of a page: optional back button, a title with a small subtitle under it, and
// icon actions on the right. Each action is a QAction (enable, hide, tooltip through it) shown as
// a QToolButton that carries the same objectName, so tests find it by name.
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

    void setBackVisible(bool visible);
    bool isBackVisible() const;
    QToolButton *backButton() const { return m_back; }

signals:
    void backClicked();

private:
    QToolButton *m_back;
    QLabel *m_title;
    QLabel *m_subtitle;
    QHBoxLayout *m_actionsLayout;
    QList<QAction *> m_actions;
};

} // namespace zendrel
