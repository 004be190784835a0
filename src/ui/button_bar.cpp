/*
 * Lays out a bar whose buttons share one centred row. The outer row pads the bar and holds an
 * inner widget between two stretches. addButton moves each button into that inner row with equal
 * stretch, expanding width and a fixed minimum height.
 */
#include "ui/button_bar.h"

#include <QBoxLayout>
#include <QPushButton>

namespace zendrel {

namespace {
// Taller than other buttons: the page's main actions, pressed with gloves.
constexpr int kButtonHeight = 56;
} // namespace

ButtonBar::ButtonBar(int maxWidth, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 10, 16, 10);
    auto *buttons = new QWidget(this);
    if (maxWidth > 0)
        buttons->setMaximumWidth(maxWidth);
    outer->addStretch(1);
    // A stretch of 100 against 1 on each side gives the inner widget nearly all the spare width
    // until maxWidth caps it. The two stretches then split what is left evenly, which centres the
    // row.
    outer->addWidget(buttons, 100);
    outer->addStretch(1);
    m_row = new QHBoxLayout(buttons);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);
}

QPushButton *ButtonBar::addButton(QPushButton *button)
{
    button->setParent(m_row->parentWidget());
    button->setMinimumHeight(kButtonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row->addWidget(button, 1);
    return button;
}

} // namespace zendrel
