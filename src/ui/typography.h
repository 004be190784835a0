#pragma once

#include "core/theme/app_theme.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace zendrel {

// Puts the theme's text roles and colours on widgets, so screens never size type themselves.
class Typography {
public:
    static void apply(QWidget *widget, TextRole role);
    // A colour of the theme that wins over the style sheet's (a label on a dark card, for one).
    static void setColor(QWidget *widget, const QColor &color);
    // A plain-text label in a role, in `color` when given.
    static QLabel *label(const QString &text, TextRole role, QWidget *parent = nullptr, const QColor &color = {});
};

} // namespace zendrel
