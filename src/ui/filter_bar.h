#pragma once

#include <QHash>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace zendrel {

class DropDown;
class FlowLayout;

// A row of filters over a list: a search field, drop-downs whose first choice ("Todos") means no
// restriction, on/off chips and a button that clears them all. It keeps each filter's value
// itself, so a value whose choice is gone from a drop-down stays in force (the drop-down shows
// the first choice). Rows wrap in a narrow window. Every change the user makes is signalled once.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(QWidget *parent = nullptr);

    // Each filter is named (objectName) by `name`.
    QLineEdit *addSearch(const QString &name, const QString &placeholder);
    DropDown *addChoice(const QString &name, const QString &label, const QStringList &choices);
    QToolButton *addChip(const QString &name, const QString &text);
    // Empties the search, sets the drop-downs to their first choice and the chips off.
    QPushButton *addClear(const QString &text);

    // New choices for a drop-down (crews loaded later); its value stays as it was.
    void setChoices(const QString &name, const QStringList &choices);

    // A search's text, a drop-down's choice, or "1" for a chip that is on; empty when unset.
    QString value(const QString &name) const { return m_values.value(name); }
    bool isOn(const QString &name) const { return !value(name).isEmpty(); }
    // Sets a filter from the screen (a stored filter) without signalling.
    void setValue(const QString &name, const QString &value);
    // Puts every filter back as addClear's button does, and signals once.
    void clear();

signals:
    // The user changed the filter `name`; empty after clear().
    void changed(const QString &name);

private:
    void show(const QString &name);
    void userSet(const QString &name, const QString &value);
    QWidget *chipRow();

    FlowLayout *m_flow;
    QWidget *m_chips = nullptr;
    QHash<QString, QString> m_values;
    QHash<QString, QWidget *> m_filters;
    QHash<QString, QString> m_firstChoice;
};

} // namespace zendrel
