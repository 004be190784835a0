#pragma once

#include <QAbstractButton>

namespace zendrel {

// A labelled on/off switch: the text on the left, a Material switch on the right; the whole row
// is the touch target.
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
