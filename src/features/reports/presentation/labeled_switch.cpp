/*
 * Paints a touch-sized on/off switch: the label fills the left of the row, and a rounded track
 * with a knob sits at the right edge. Checked state, enabled state and focus are read at paint
 * time, so the look follows QAbstractButton's state with no extra bookkeeping.
 */
#include "features/reports/presentation/labeled_switch.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

namespace zendrel {

namespace {
constexpr int kTrackWidth = 52;
constexpr int kTrackHeight = 32;
constexpr int kRowHeight = 52;
} // namespace

LabeledSwitch::LabeledSwitch(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
}

QSize LabeledSwitch::sizeHint() const
{
    // Wide enough for the label on one line, plus the track and 24 px of gaps; the height is the
    // fixed row height.
    return {fontMetrics().horizontalAdvance(text()) + kTrackWidth + 24, kRowHeight};
}

QSize LabeledSwitch::minimumSizeHint() const { return {kTrackWidth + 80, kRowHeight}; }

void LabeledSwitch::paintEvent(QPaintEvent *)
{
    const AppTheme &t = AppTheme::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The track sits 2 px from the right edge and is centred vertically. The text stops 12 px
    // before the track and wraps when the row is narrower.
    const QRectF track(width() - kTrackWidth - 2, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const QRectF textRect(0, 0, track.left() - 12, height());

    p.setPen(isEnabled() ? t.onSurface : t.disabledContent);
    QFont f = font();
    f.setPixelSize(16);
    p.setFont(f);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());

    const bool on = isChecked();
    p.setPen(on ? Qt::NoPen : QPen(t.outline, 2));
    p.setBrush(on ? t.primary : t.surfaceContainerHighest);
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), kTrackHeight / 2.0, kTrackHeight / 2.0);

    // When on, the knob grows to 24 px at the right end of the track; when off, it is 16 px at the
    // left end. Either way it is centred half a track height in from that end.
    const qreal knob = on ? 24 : 16;
    const QPointF centre(on ? track.right() - kTrackHeight / 2.0 : track.left() + kTrackHeight / 2.0,
                         track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(on ? t.secondary : t.outline);
    p.drawEllipse(centre, knob / 2, knob / 2);

    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t.primary, 2));
        p.drawRoundedRect(track.adjusted(-3, -3, 3, 3), kTrackHeight / 2.0 + 3, kTrackHeight / 2.0 + 3);
    }
}

} // namespace zendrel
