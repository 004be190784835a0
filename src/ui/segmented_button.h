#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QToolButton;

namespace zendrel {

// A row of segments with one choice ("Trabajo" / "Lluvia" / "Festivo"). With allowEmpty,
// pressing the chosen segment again clears the choice ("¿Bola existente?": "Sí", "No" or none).
class SegmentedButton : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedButton(const QStringList &labels, bool allowEmpty = false, QWidget *parent = nullptr);

    // -1 when nothing is chosen.
    int selectedIndex() const { return m_selected; }
    QString selectedText() const;
    // Changes the choice without emitting selectionChanged (e.g. to put back the previous one).
    void setSelectedIndex(int index);
    void setSelectedText(const QString &text);
    bool allowsEmpty() const { return m_allowEmpty; }

    int count() const { return int(m_segments.size()); }
    QToolButton *segment(int index) const { return m_segments.value(index); }

signals:
    // The user changed the choice; -1 when they cleared it.
    void selectionChanged(int index);

private:
    void clicked(int index);
    void refresh();

    QList<QToolButton *> m_segments;
    bool m_allowEmpty;
    int m_selected = -1;
};

} // namespace zendrel
