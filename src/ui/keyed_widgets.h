#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace zendrel {

// Keeps one widget per entry id in a layout, in list order. Widgets of entries that stay are
// kept as they are (their typed text, focus and open or closed state survive every redraw);
// new entries get a new widget and removed ones lose theirs.
class KeyedWidgets {
public:
    // Widgets go into `layout` starting at `firstIndex`.
    explicit KeyedWidgets(QBoxLayout *layout, int firstIndex = 0) : m_layout(layout), m_firstIndex(firstIndex) {}

    // Returns the widgets in the order of `ids`.
    QList<QWidget *> reconcile(const QStringList &ids, const std::function<QWidget *(const QString &id)> &create);

    QWidget *widgetFor(const QString &id) const { return m_byKey.value(id); }

private:
    QBoxLayout *m_layout;
    int m_firstIndex;
    QStringList m_order;
    QHash<QString, QPointer<QWidget>> m_byKey;
};

} // namespace zendrel
