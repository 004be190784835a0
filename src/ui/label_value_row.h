#pragma once

#include <QWidget>

class QLabel;

namespace zendrel {

// One line of a summary: the label on the left, the value on the right, each with a little room
// above and below. The colours follow the card it is on (muted labels on a dark card).
class LabelValueRow : public QWidget {
    Q_OBJECT
public:
    LabelValueRow(const QString &label, const QString &value = {}, QWidget *parent = nullptr);

    // The row a summary leads to: larger type in the accent colour.
    void setStrong(bool strong);
    bool isStrong() const { return m_strong; }

    QString label() const;
    QString value() const;
    void setLabel(const QString &label);
    void setValue(const QString &value);
    QLabel *labelWidget() const { return m_label; }
    QLabel *valueWidget() const { return m_value; }

private:
    QLabel *m_label;
    QLabel *m_value;
    bool m_strong = false;
};

} // namespace zendrel
