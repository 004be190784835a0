#include "ui/keyed_widgets.h"

#include <QBoxLayout>

namespace zendrel {

QList<QWidget *> KeyedWidgets::reconcile(const QStringList &ids,
                                         const std::function<QWidget *(const QString &id)> &create)
{
    // Ids are unique on this device; should a stored list repeat one, each copy still gets its
    // own widget rather than two entries fighting over one.
    QStringList keys;
    keys.reserve(ids.size());
    QHash<QString, int> seen;
    for (const QString &id : ids) {
        const int n = seen[id]++;
        keys.append(n == 0 ? id : id + QLatin1Char('#') + QString::number(n));
    }

    QList<QWidget *> widgets;
    widgets.reserve(keys.size());
    QHash<QString, QPointer<QWidget>> kept;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QPointer<QWidget> w = m_byKey.take(keys[i]);
        if (!w)
            w = create(ids[i]);
        kept.insert(keys[i], w);
        widgets.append(w);
    }
    for (const QPointer<QWidget> &gone : std::as_const(m_byKey)) {
        if (!gone)
            continue;
        m_layout->removeWidget(gone);
        gone->hide();
        // Later: the click that removed the entry may still be running inside this widget.
        gone->deleteLater();
    }
    m_byKey = std::move(kept);

    if (keys != m_order) {
        for (QWidget *w : std::as_const(widgets))
            m_layout->removeWidget(w);
        for (qsizetype i = 0; i < widgets.size(); ++i) {
            m_layout->insertWidget(m_firstIndex + int(i), widgets[i]);
            widgets[i]->show();
        }
        m_order = keys;
    }
    return widgets;
}

} // namespace zendrel
