#pragma once

#include "features/reports/presentation/entry_card.h"
#include "features/reports/presentation/form_part.h"
#include "features/reports/presentation/report_form_host.h"
#include "ui/keyed_widgets.h"

#include <QList>
#include <QStringList>

#include <memory>

class QVBoxLayout;

namespace zendrel {

// A numbered section of entry cards ("Tramo 1", "Tramo 2", ...) with an add button. Cards are
// keyed by entry id, so a redraw keeps each card, its text and its open state with its entry.
class EntrySection : public FormPart {
    Q_OBJECT
public:
    EntrySection(ReportFormHost &host, const QString &number, const QString &title, const QString &kind,
                 QWidget *parent = nullptr);

    void refresh() override;

    // The card of an entry, or null.
    EntryCard *cardFor(const QString &id) const;
    QList<EntryCard *> cards() const;

protected:
    virtual QStringList entryIds() = 0;
    virtual void addEntry() = 0;
    virtual void removeEntry(const QString &id) = 0;
    virtual bool entryComplete(const QString &id) = 0;
    // Builds the fields of one entry into `body`, looking the entry up by id at every use.
    virtual void buildEntry(FormPart *body, QVBoxLayout *layout, const QString &id) = 0;

private:
    QWidget *createCard(const QString &id);

    QString m_kind;
    QVBoxLayout *m_cardsLayout;
    std::unique_ptr<KeyedWidgets> m_cards;
    QList<EntryCard *> m_ordered;
};

// Finds an entry of a list by id; null when it is gone.
template<typename T>
T *findEntry(QList<T> &list, const QString &id)
{
    for (T &entry : list) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// Getters and setters of one entry's fields, looking the entry up at each use.
template<typename T>
struct EntryRef {
    std::function<T *()> find;

    template<typename V>
    std::function<V()> get(V T::*member) const
    {
        return [f = find, member]() -> V {
            const T *e = f();
            return e ? e->*member : V{};
        };
    }
    template<typename V>
    std::function<void(V)> set(V T::*member) const
    {
        return [f = find, member](V value) {
            if (T *e = f())
                e->*member = std::move(value);
        };
    }
};

// An entry section over one list of the current report.
template<typename T>
class ListSection : public EntrySection {
public:
    using EntrySection::EntrySection;

protected:
    virtual QList<T> &entries() = 0;
    virtual T newEntry() = 0;

    EntryRef<T> ref(const QString &id)
    {
        return EntryRef<T>{[this, id]() { return findEntry(entries(), id); }};
    }

    QStringList entryIds() override
    {
        QStringList ids;
        for (const T &e : std::as_const(entries()))
            ids.append(e.id);
        return ids;
    }
    void addEntry() override { entries().append(newEntry()); }
    void removeEntry(const QString &id) override
    {
        QList<T> &list = entries();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].id == id) {
                list.removeAt(i);
                return;
            }
        }
    }
    bool entryComplete(const QString &id) override
    {
        const T *e = findEntry(entries(), id);
        return e && e->complete();
    }
};

} // namespace zendrel
