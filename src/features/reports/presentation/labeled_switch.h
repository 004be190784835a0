#pragma once

#include <QAbstractButton>

namespace zendrel {

// An on/off switch with its label on the same row; the whole row is the touch target, which
// gloved hands in a van need. clicked(bool) is the user's choice; setChecked never emits it.
class LabeledSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit LabeledSwitch(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace zendrel
