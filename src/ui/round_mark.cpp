/*
 * Paints a filled circle with an optional 2px ring and, on top, either an icon or bold text in the
 * content colour. When both are set, the icon wins. The mark lets mouse events pass through to
 * whatever lies beneath it.
 */
#include "ui/round_mark.h"

#include <QPainter>

namespace zendrel {

RoundMark::RoundMark(int diameter, QWidget *parent) : QWidget(parent), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundMark::setText(const QString &text)
{
    // An unchanged value skips the repaint; setIcon and setRing always repaint.
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void RoundMark::setIcon(IconName icon)
{
    m_icon = icon;
    update();
}

void RoundMark::setColors(const QColor &fill, const QColor &content)
{
    if (fill == m_fill && content == m_content)
        return;
    m_fill = fill;
    m_content = content;
    update();
}

void RoundMark::setRing(const QColor &ring)
{
    m_ring = ring;
    update();
}

void RoundMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1px inset keeps the 2px ring inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(m_ring.isValid() ? QPen(m_ring, 2) : Qt::NoPen);
    p.setBrush(m_fill);
    p.drawEllipse(r);
    if (m_icon != IconName::None) {
        // The icon sits 22% in from each side. For a 40px mark, the circle is 38px wide and the
        // inset is about 8.4px.
        const qreal inset = r.width() * 0.22;
        Icons::paint(p, r.adjusted(inset, inset, -inset, -inset), m_icon, m_content);
    } else if (!m_text.isEmpty()) {
        QFont f = font();
        f.setBold(true);
        // Text is two fifths of the diameter but at least 11px: 40 gives 16, and 20 gives 11.
        f.setPixelSize(std::max(11, m_diameter * 2 / 5));
        p.setFont(f);
        p.setPen(m_content);
        p.drawText(r, Qt::AlignCenter, m_text);
    }
}

} // namespace zendrel
