#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;

namespace zendrel {

// A row of large buttons of equal width for a page's bottom bar ("Guardar borrador" / "Enviar
// parte"), centred in a column of at most maxWidth (0: the full width).
class ButtonBar : public QWidget {
    Q_OBJECT
public:
    explicit ButtonBar(int maxWidth = 0, QWidget *parent = nullptr);

    // Takes the button over and returns it.
    QPushButton *addButton(QPushButton *button);

private:
    QHBoxLayout *m_row;
};

} // namespace zendrel
