/*
 * Factory helpers for the kit's buttons. The kind of a push button is stored as a dynamic
 * "variant" property, and the icon is tinted to match that kind. setBusy keeps its state on the
 * button itself: the idle text and icon are stored as properties, and a child spinner found by
 * object name marks the busy state. Calls must therefore alternate busy and idle; a repeated call
 * with the same state does nothing.
 */
#include "ui/buttons.h"

#include "core/theme/app_theme.h"
#include "ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace zendrel {

namespace {
// Outlined, and any value not listed, falls through to "outlined".
const char *variantName(ButtonStyle style)
{
    switch (style) {
    case ButtonStyle::Filled:
        return "filled";
    case ButtonStyle::Tonal:
        return "tonal";
    case ButtonStyle::Text:
        return "text";
    case ButtonStyle::Danger:
        return "danger";
    case ButtonStyle::Field:
        return "field";
    case ButtonStyle::Outlined:
        break;
    }
    return "outlined";
}

// Filled, tonal and danger buttons get the colour that contrasts with their fill. Every other kind
// uses the primary colour.
QColor contentColor(ButtonStyle style)
{
    const auto &t = AppTheme::light();
    switch (style) {
    case ButtonStyle::Filled:
        return t.onPrimary;
    case ButtonStyle::Tonal:
        return t.onSecondary;
    case ButtonStyle::Danger:
        return t.onError;
    default:
        return t.primary;
    }
}
} // namespace

QPushButton *Buttons::create(const QString &text, ButtonStyle style, IconName icon, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    setStyle(b, style, icon);
    return b;
}

void Buttons::setStyle(QPushButton *button, ButtonStyle style, IconName icon)
{
    button->setProperty("variant", QString::fromLatin1(variantName(style)));
    if (icon != IconName::None) {
        button->setIcon(Icons::icon(icon, contentColor(style)));
        // A field's icon is as large as an input's.
        const int size = style == ButtonStyle::Field ? 24 : 20;
        button->setIconSize(QSize(size, size));
    }
    // Unpolish and polish make the style re-read the changed "variant" property. Without them, a
    // button restyled after creation would keep its old look.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void Buttons::setBusy(QPushButton *button, bool busy, const QString &busyText)
{
    auto *spinner = button->findChild<ProgressSpinner *>(QStringLiteral("busyIndicator"), Qt::FindDirectChildrenOnly);
    // Having the spinner child means the button is busy. A second busy call returns here, so it
    // cannot overwrite the saved idle text with the busy text.
    if (busy == (spinner != nullptr))
        return;
    if (!busy) {
        delete spinner;
        // The row layout installed while busy is deleted, so the next busy call can install a new
        // one; a widget holds only one layout.
        delete button->layout();
        button->setText(button->property("idleText").toString());
        button->setIcon(button->property("idleIcon").value<QIcon>());
        button->setEnabled(true);
        return;
    }
    button->setProperty("idleText", button->text());
    button->setProperty("idleIcon", button->icon());
    // The minimum width is pinned at the idle size hint, so a shorter busy text or an empty one
    // does not shrink the button.
    button->setMinimumWidth(button->sizeHint().width());
    button->setEnabled(false);
    button->setIcon(QIcon());
    button->setText(busyText);
    spinner = new ProgressSpinner(18, button);
    spinner->setObjectName(QStringLiteral("busyIndicator"));
    spinner->setColor(AppTheme::light().disabledContent);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(16, 0, 16, 0);
    if (busyText.isEmpty()) {
        row->addWidget(spinner, 0, Qt::AlignCenter);
    } else {
        // Just before the text, which the style keeps centred: the group is balanced on both sides.
        const int textWidth = button->fontMetrics().horizontalAdvance(busyText);
        row->addStretch();
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        // The space after the 18-unit spinner is 6 + text + 6 + 18. The centred group is then
        // symmetric around the button's middle, where the style draws the text. For a 100-unit
        // text the group is 148 wide, and the spinner ends 6 units before the text starts.
        row->addSpacing(6 + textWidth + 6 + 18);
        row->addStretch();
    }
    spinner->show();
}

QToolButton *Buttons::icon(IconName icon, const QString &toolTip, const QString &objectName, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setProperty("variant", QStringLiteral("icon"));
    b->setIcon(Icons::icon(icon, AppTheme::light().onSurfaceVariant));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(toolTip);
    b->setObjectName(objectName);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QToolButton *Buttons::round(IconName icon, const QString &toolTip, const QString &objectName, int diameter,
                            QWidget *parent)
{
    const auto &t = AppTheme::light();
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(Icons::icon(icon, t.onPrimary));
    // The icon is half the diameter: 24 for the default 48.
    b->setIconSize(QSize(diameter / 2, diameter / 2));
    b->setToolTip(toolTip);
    b->setAccessibleName(toolTip);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(diameter, diameter);
    // The radius follows the size, which the application's sheet cannot express.
    b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %3px; }"
                                    "QToolButton:hover, QToolButton:pressed { background: %2; }")
                         .arg(t.primary.name(), t.onSurfaceVariant.name())
                         .arg(diameter / 2));
    return b;
}

} // namespace zendrel
