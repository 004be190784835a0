/*
 * Paints a checkable button as a label on the left and a rounded track with a round knob at the
 * right edge. QAbstractButton supplies clicking, toggling and keyboard handling; this code only
 * sizes and draws. Colours come from the light theme, with separate ones when disabled, and a
 * focus ring is drawn around the track.
 */
#include "ui/switch_button.h"

#include "core/theme/app_theme.h"

#include <QPainter>

namespace zendrel {

namespace {
constexpr int kTrackWidth = 52;
constexpr int kTrackHeight = 32;
constexpr int kRowHeight = 52;
// Room between the label and the track.
constexpr int kGap = 12;
} // namespace

SwitchButton::SwitchButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(text);
    setFont(AppTheme::font(TextRole::BodyLarge, font()));
}

QSize SwitchButton::sizeHint() const
{
    // For example, 100px of text gives 100 + 52 + 24 = 176px wide. The height is always 52.
    return {fontMetrics().horizontalAdvance(text()) + kTrackWidth + 2 * kGap, kRowHeight};
}

// A label may wrap, but never shrinks below a few words beside the track.
QSize SwitchButton::minimumSizeHint() const { return {kTrackWidth + 80, kRowHeight}; }

void SwitchButton::paintEvent(QPaintEvent *)
{
    const AppTheme &t = AppTheme::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const bool enabled = isEnabled();

    // The track sits 2px from the right edge and is centred vertically: in a 52px row, its top is
    // at 10.
    const QRectF track(width() - kTrackWidth - 2, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    // The text ends kGap before the track and wraps within that space.
    const QRectF textRect(0, 0, track.left() - kGap, height());
    p.setPen(enabled ? t.onSurface : t.disabledContent);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());

    const qreal radius = kTrackHeight / 2.0;
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? t.primary : t.disabledContainer);
    } else {
        p.setPen(QPen(enabled ? t.outline : t.disabledContainer, 2));
        p.setBrush(enabled ? t.surfaceContainerHighest : t.surface);
    }
    // The 1px inset keeps the 2px outline of the off state inside the track.
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius, radius);

    // The on knob is larger (24 vs 16). Either way, its centre sits one radius (16px) in from the
    // right or left end of the track.
    const qreal knob = on ? 24 : 16;
    const QPointF centre(on ? track.right() - radius : track.left() + radius, track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(on ? (enabled ? t.secondary : t.surface) : (enabled ? t.outline : t.disabledContainer));
    p.drawEllipse(centre, knob / 2, knob / 2);

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t.primary, 2));
        // The ring lies 3px outside the track, and its corner radius grows by the same amount to
        // stay parallel.
        p.drawRoundedRect(track.adjusted(-3, -3, 3, 3), radius + 3, radius + 3);
    }
}

} // namespace zendrel
