#pragma once

#include <QComboBox>

namespace zendrel {

// The kit's drop-down: a combo box with the kit's arrow (the style sheet draws none), and a wheel
// turned over it while it has no focus scrolls the page instead of changing the choice.
class DropDown : public QComboBox {
    Q_OBJECT
public:
    explicit DropDown(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
};

} // namespace zendrel
