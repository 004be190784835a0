/*
 * Paints the kit's expand arrow over the stock combo box: a 24 px icon ending 10 px from the right
 * edge, greyed when disabled. Wheel events reach the combo box only while it has focus; ignored
 * ones pass on to the parent.
 */
#include "ui/drop_down.h"

#include "core/theme/app_theme.h"
#include "ui/icons.h"

#include <QPainter>
#include <QWheelEvent>

namespace zendrel {

DropDown::DropDown(QWidget *parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void DropDown::paintEvent(QPaintEvent *e)
{
    QComboBox::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &t = AppTheme::light();
    Icons::paint(p, QRectF(width() - 34, (height() - 24) / 2.0, 24, 24), IconName::ExpandMore,
                 isEnabled() ? t.onSurfaceVariant : t.disabledContent);
}

void DropDown::wheelEvent(QWheelEvent *e)
{
    if (hasFocus())
        QComboBox::wheelEvent(e);
    else
        e->ignore();
}

} // namespace zendrel
