#include "ui/switch_button.h"

#include "core/theme/app_theme.h"
#include "ui/icons.h"

#include <QPainter>

namespace zendrel {

namespace {
constexpr int kTrackWidth = 52;
constexpr int kTrackHeight = 32;
constexpr int kRowHeight = 48;
} // namespace

SwitchButton::SwitchButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SwitchButton::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return QSize(textWidth + 16 + kTrackWidth, kRowHeight);
}

QSize SwitchButton::minimumSizeHint() const { return QSize(kTrackWidth, kRowHeight); }

void SwitchButton::paintEvent(QPaintEvent *)
{
    const auto &t = AppTheme::light();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const bool enabled = isEnabled();

    const QRectF textRect(0, 0, width() - kTrackWidth - 16, height());
    p.setPen(enabled ? t.onSurface : t.disabledContent);
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());

    const QRectF track(width() - kTrackWidth - 1, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const qreal radius = kTrackHeight / 2.0;
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? t.primary : t.disabledContainer);
    } else {
        p.setPen(QPen(enabled ? t.outline : t.disabledContainer, 2));
        p.setBrush(enabled ? t.surfaceContainerHighest : t.surface);
    }
    p.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);

    const qreal thumb = on ? 24 : 16;
    const QPointF centre(on ? track.right() - radius : track.left() + radius, track.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(on ? (enabled ? t.secondary : t.surface) : (enabled ? t.outline : t.disabledContainer));
    p.drawEllipse(centre, thumb / 2, thumb / 2);
    if (on)
        Icons::paint(p, QRectF(centre.x() - 8, centre.y() - 8, 16, 16), IconName::Check,
                     enabled ? t.onSecondary : t.disabledContent);

    if (hasFocus()) {
        p.setPen(QPen(t.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-3, -3, 3, 3), radius + 3, radius + 3);
    }
}

} // namespace zendrel
