#pragma once

#include <QWidget>

class QLabel;

namespace zendrel {

// One line of a summary: the label on the left, the value on the right.
class LabelValueRow : public QWidget {
    Q_OBJECT
public:
    LabelValueRow(const QString &label, const QString &value = {}, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    void setLabel(const QString &label);
    void setValue(const QString &value);
    QLabel *labelWidget() const { return m_label; }
    QLabel *valueWidget() const { return m_value; }

private:
    QLabel *m_label;
    QLabel *m_value;
};

} // namespace zendrel
