#pragma once

#include "ui/icons.h"

#include <QString>

class QPushButton;
class QToolButton;
class QWidget;

namespace zendrel {

// The button kinds of the design: outlined (the default), filled (the main action), tonal (lime),
// text (low emphasis, e.g. "Cancelar"), danger (a destructive main action) and field (a value
// shown like a filled input that opens a picker, e.g. a date).
enum class ButtonStyle { Outlined, Filled, Tonal, Text, Danger, Field };

class Buttons {
public:
    static QPushButton *create(const QString &text, ButtonStyle style = ButtonStyle::Outlined,
                               IconName icon = IconName::None, QWidget *parent = nullptr);
    // Gives an existing button one of the kinds (and re-polishes it).
    static void setStyle(QPushButton *button, ButtonStyle style, IconName icon = IconName::None);
    // While busy the button is disabled and shows a small turning indicator in place of its
    // symbol, with `busyText` (empty: the indicator alone, centred); afterwards its own text and
    // symbol come back.
    static void setBusy(QPushButton *button, bool busy, const QString &busyText = {});
    // A round 48-unit icon button with a tooltip, for use on surfaces (not in the app bar).
    static QToolButton *icon(IconName icon, const QString &toolTip, const QString &objectName = {},
                             QWidget *parent = nullptr);
    // A round button filled with the primary colour (add, plus and minus); the icon is half as wide.
    static QToolButton *round(IconName icon, const QString &toolTip, const QString &objectName = {},
                              int diameter = 48, QWidget *parent = nullptr);
};

} // namespace zendrel
