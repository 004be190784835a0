#pragma once

#include "ui/icons.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace zendrel {

class RoundMark;

// A card that folds away its content: a header with a round mark, a title, a coloured status line,
// header actions and a fold button; a click anywhere on the header folds or unfolds it too.
class CollapsibleCard : public QFrame {
    Q_OBJECT
public:
    CollapsibleCard(QWidget *content, bool open, QWidget *parent = nullptr);

    RoundMark *mark() const { return m_mark; }
    void setTitle(const QString &title);
    QString title() const;
    void setStatus(const QString &text, const QColor &color);
    QString status() const;
    // An icon button in the header, before the fold button.
    QToolButton *addHeaderAction(IconName icon, const QString &toolTip, const QString &objectName, const QColor &color);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QWidget *content() const { return m_content; }

signals:
    void openChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QWidget *m_content;
    bool m_open;
    QWidget *m_header;
    QHBoxLayout *m_headerRow;
    RoundMark *m_mark;
    QLabel *m_title;
    QLabel *m_status;
    QToolButton *m_fold;
};

} // namespace zendrel
