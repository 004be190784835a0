#pragma once

#include "ui/collapsible_card.h"

namespace zendrel {

class FormPart;

// One entry of a section: a collapsible card with its number, completeness and a delete
// button. It starts open only when the entry is incomplete; afterwards the user decides.
class EntryCard : public CollapsibleCard {
    Q_OBJECT
public:
    EntryCard(const QString &kind, FormPart *body, bool open, QWidget *parent = nullptr);

    // Number in the list (from 1) and the entry's completeness.
    void setNumber(int number, bool complete);

    FormPart *body() const { return m_body; }
    QString statusText() const { return status(); }
    bool showsComplete() const { return m_complete; }
    QColor markColor() const;

signals:
    void deleteRequested();

private:
    QString m_kind;
    FormPart *m_body;
    bool m_complete = false;
};

} // namespace zendrel
