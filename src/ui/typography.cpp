#include "ui/typography.h"

#include <QLabel>

namespace zendrel {

void Typography::apply(QWidget *widget, TextRole role) { widget->setFont(AppTheme::font(role, widget->font())); }

void Typography::setColor(QWidget *widget, const QColor &color)
{
    // The widget's own sheet: the application's sheet colours labels on dark cards, and a
    // widget's sheet is the only thing that wins over it whatever the selectors.
    widget->setStyleSheet(color.isValid() ? QStringLiteral("color: %1;").arg(color.name()) : QString());
}

QLabel *Typography::label(const QString &text, TextRole role, QWidget *parent, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    apply(label, role);
    if (color.isValid())
        setColor(label, color);
    return label;
}

} // namespace zendrel
