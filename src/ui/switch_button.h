#pragma once

#include <QAbstractButton>

namespace zendrel {

// An on/off switch with its label on the same row: the text on the left, a Material switch on
// the right. The whole row is the touch target, which gloved hands in a van need. clicked(bool)
// is the user's choice; setChecked never emits it.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchButton(const QString &text = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace zendrel
