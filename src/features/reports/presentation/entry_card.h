#pragma once

#include <QFrame>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zendrel {

class FormPart;
class RoundMark;

// One entry of a section: a collapsible card with its number, completeness and a delete
// button. It starts open only when the entry is incomplete; afterwards the user decides.
class EntryCard : public QFrame {
    Q_OBJECT
public:
    EntryCard(const QString &kind, FormPart *body, bool open, QWidget *parent = nullptr);

    // Number in the list (from 1) and the entry's completeness.
    void setNumber(int number, bool complete);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    FormPart *body() const { return m_body; }
    QString title() const;
    QString statusText() const;
    bool showsComplete() const { return m_complete; }
    QColor markColor() const;

signals:
    void deleteRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QString m_kind;
    FormPart *m_body;
    bool m_open;
    bool m_complete = false;
    int m_number = 0;
    QWidget *m_header;
    RoundMark *m_mark;
    QLabel *m_title;
    QLabel *m_status;
    QToolButton *m_expand;
};

} // namespace zendrel
