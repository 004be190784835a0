/*
 * Base class for sections made of numbered entry cards. The heading's add button calls addEntry.
 * The cards are held in a KeyedWidgets keyed by entry id. refresh matches the cards to the current
 * ids, renumbers them in list order, and refreshes each card body.
 */
#include "features/reports/presentation/entry_section.h"

#include <QBoxLayout>

namespace zendrel {

EntrySection::EntrySection(ReportFormHost &host, const QString &number, const QString &title, const QString &kind,
                           QWidget *parent)
    : FormPart(host, parent), m_kind(kind)
{
    setObjectName(QStringLiteral("section-") + number);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The add callback only appends to the list. The new card appears when the next refresh
    // matches the cards to the ids.
    addHeading(column, number, title, [this] { addEntry(); });
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(12);
    column->addLayout(m_cardsLayout);
    m_cards = std::make_unique<KeyedWidgets>(m_cardsLayout);
}

QWidget *EntrySection::createCard(const QString &id)
{
    // Each card body is its own FormPart on the same host, so edits inside a card also reach the
    // host's changed().
    auto *body = new FormPart(host());
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 4, 6, 6);
    layout->setSpacing(12);
    buildEntry(body, layout, id);
    // The card starts open only if its entry is incomplete when the card is created.
    auto *card = new EntryCard(m_kind, body, !entryComplete(id), this);
    card->setObjectName(QStringLiteral("entry-") + id);
    // The id is captured by value. Deleting removes the entry from the list and then notifies the
    // host.
    connect(card, &EntryCard::deleteRequested, this, [this, id] {
        removeEntry(id);
        host().changed();
    });
    return card;
}

void EntrySection::refresh()
{
    FormPart::refresh();
    const QStringList ids = entryIds();
    // Existing cards are reused by id and createCard builds only the missing ones. The widgets
    // come back in id order, so numbering follows the list: after entry 1 is deleted, the former
    // entry 2 becomes 1.
    const QList<QWidget *> widgets = m_cards->reconcile(ids, [this](const QString &id) { return createCard(id); });
    m_ordered.clear();
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        auto *card = static_cast<EntryCard *>(widgets[i]);
        m_ordered.append(card);
        card->setNumber(int(i) + 1, entryComplete(ids[i]));
        card->body()->refresh();
    }
}

EntryCard *EntrySection::cardFor(const QString &id) const { return static_cast<EntryCard *>(m_cards->widgetFor(id)); }

QList<EntryCard *> EntrySection::cards() const { return m_ordered; }

} // namespace zendrel
