/*
 * Draws an indeterminate spinner. A 16 ms timer turns the arc 6 degrees per tick, one full turn
 * every 60 ticks. It also advances a 120-tick step that makes the arc length swing between 30 and
 * 270 degrees. The timer runs only between show and hide events.
 */
#include "ui/progress_spinner.h"

#include "core/theme/app_theme.h"

#include <QPainter>

#include <cmath>

namespace zendrel {

ProgressSpinner::ProgressSpinner(int diameter, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_color(AppTheme::light().primary)
{
    setObjectName(QStringLiteral("progressSpinner"));
    setFixedSize(diameter, diameter);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        m_step = (m_step + 1) % 120;
        update();
    });
}

void ProgressSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // For example, diameter 48 gives a 4.8px stroke; small spinners keep at least 3px.
    const qreal stroke = std::max(3.0, m_diameter / 10.0);
    // Inset by the stroke so the round-capped pen is not clipped at the edges.
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    p.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
    // The arc grows and shrinks while it turns, as Material's indicator does.
    const double phase = (1.0 - std::cos(m_step / 120.0 * 2.0 * M_PI)) / 2.0;
    // Qt arc angles are in sixteenths of a degree. Step 0 gives 30 degrees, and step 60 (phase 1)
    // gives 270.
    const int span = int((30 + 240 * phase) * 16);
    // A negative start angle makes the arc advance clockwise as m_angle grows.
    p.drawArc(r, -m_angle * 16, span);
}

void ProgressSpinner::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    m_timer.start();
}

void ProgressSpinner::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    m_timer.stop();
}

} // namespace zendrel
