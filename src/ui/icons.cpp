/*
 * Draws a fixed set of outline icons as strokes on a 24-by-24 unit grid and hands them out as a
 * QIcon, a QPixmap or a direct paint. Icons::paint saves the painter, maps the target rectangle
 * onto the grid by translating and scaling, and calls draw. draw sets a round-capped pen through
 * Pen and strokes the shapes for one IconName. Icons::icon wraps a KitIconEngine, so each size Qt
 * asks for is drawn afresh through the same paint path, with a separate colour for disabled mode.
 * Icons::pixmap draws once into a transparent pixmap sized for the device pixel ratio.
 */
#include "ui/icons.h"

#include "core/theme/app_theme.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace zendrel {

namespace {

// Drawing helper bound to one painter for the length of one draw call. It keeps a reference, so it
// must not outlive that painter. Every shape is stroked with the pen set in the constructor, and
// dot is the only filled one.
class Pen {
public:
    Pen(QPainter &p, const QColor &c) : m_p(p), m_color(c)
    {
        // The width is in grid units, so after Icons::paint scales the painter it becomes 2/24 of
        // the target side: 2 px at 24 px, about 1.3 px at 16 px. Round caps and joins soften the
        // ends and corners of polylines.
        QPen pen(c, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_p.setPen(pen);
        // With no brush, closed, box and circle draw outlines only.
        m_p.setBrush(Qt::NoBrush);
    }
    void line(qreal x1, qreal y1, qreal x2, qreal y2) { m_p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }
    // poly leaves the shape open, while closed joins the last point back to the first.
    void poly(std::initializer_list<QPointF> points) { m_p.drawPolyline(points.begin(), int(points.size())); }
    void closed(std::initializer_list<QPointF> points) { m_p.drawPolygon(points.begin(), int(points.size())); }
    void circle(qreal cx, qreal cy, qreal r) { m_p.drawEllipse(QPointF(cx, cy), r, r); }
    void box(qreal x, qreal y, qreal w, qreal h, qreal radius = 2) { m_p.drawRoundedRect(QRectF(x, y, w, h), radius, radius); }
    void path(const QPainterPath &path) { m_p.drawPath(path); }
    // The pen is switched off and the brush set to the icon colour only between save and restore,
    // so later strokes get the outline pen and empty brush back.
    void dot(qreal cx, qreal cy, qreal r = 1.3)
    {
        m_p.save();
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(m_color);
        m_p.drawEllipse(QPointF(cx, cy), r, r);
        m_p.restore();
    }
    // The lens centre (10.5, 10.5) is the point that ZoomIn and ZoomOut draw their plus and minus
    // around.
    void magnifier()
    {
        circle(10.5, 10.5, 6.5);
        line(15.5, 15.5, 20.5, 20.5);
    }
    // Two quadratic curves from (2,12) to (22,12), with control points at y=2 and y=22, make a
    // pointed lens shape; Eye and EyeOff both use it.
    void eye()
    {
        QPainterPath p;
        p.moveTo(2, 12);
        p.quadTo(12, 2, 22, 12);
        p.quadTo(12, 22, 2, 12);
        path(p);
        circle(12, 12, 3);
    }
    // Three circles and a rectangle that fills the gap under them are united and simplified, so
    // only the outer outline is stroked and none of the overlapping inner edges show.
    void cloud()
    {
        QPainterPath a, b, c, d;
        a.addEllipse(QPointF(7.5, 14.5), 4.5, 4.5);
        b.addEllipse(QPointF(12.5, 10.5), 5.5, 5.5);
        c.addEllipse(QPointF(17, 14.5), 4.5, 4.5);
        d.addRect(QRectF(7.5, 12, 9.5, 7));
        path(a.united(b).united(c).united(d).simplified());
    }
    void frame() { box(3, 4, 18, 16); }

private:
    QPainter &m_p;
    QColor m_color;
};

// Works purely in grid coordinates and relies on the caller to have set the transform. Pen changes
// the painter's pen and brush without restoring them; the save and restore in Icons::paint undo
// that. IconName::None draws nothing.
void draw(QPainter &painter, IconName name, const QColor &color)
{
    Pen s(painter, color);
    switch (name) {
    case IconName::None:
        break;
    case IconName::Back:
        s.line(19, 12, 5, 12);
        s.poly({{12, 5}, {5, 12}, {12, 19}});
        break;
    case IconName::Close:
        s.line(6, 6, 18, 18);
        s.line(18, 6, 6, 18);
        break;
    case IconName::Add:
        s.line(12, 5, 12, 19);
        s.line(5, 12, 19, 12);
        break;
    case IconName::Remove:
        s.line(5, 12, 19, 12);
        break;
    case IconName::Check:
        s.poly({{5, 12.5}, {10, 17.5}, {19, 7}});
        break;
    case IconName::CheckCircle:
        s.circle(12, 12, 9);
        s.poly({{8, 12.5}, {11, 15.5}, {16.5, 9.5}});
        break;
    case IconName::Calendar:
        s.box(4, 5, 16, 15);
        s.line(4, 10, 20, 10);
        s.line(8, 3, 8, 7);
        s.line(16, 3, 16, 7);
        break;
    case IconName::Sync: {
        // Qt angles run counter-clockwise from three o'clock. Two 150-degree arcs, from 20 to 170
        // and from 200 to 350 degrees, leave 30-degree gaps at left and right, and the two
        // arrowheads sit at those gaps.
        const QRectF r(5, 5, 14, 14);
        QPainterPath top;
        top.arcMoveTo(r, 20);
        top.arcTo(r, 20, 150);
        QPainterPath bottom;
        bottom.arcMoveTo(r, 200);
        bottom.arcTo(r, 200, 150);
        s.path(top);
        s.path(bottom);
        s.poly({{2.7, 8.4}, {5.1, 10.8}, {7.6, 8.4}});
        s.poly({{16.4, 15.6}, {18.9, 13.2}, {21.3, 15.6}});
        break;
    }
    case IconName::Office:
        s.box(5, 3, 14, 18, 1.5);
        s.dot(9, 7.5, 1.1);
        s.dot(15, 7.5, 1.1);
        s.dot(9, 11.5, 1.1);
        s.dot(15, 11.5, 1.1);
        s.poly({{10, 21}, {10, 16}, {14, 16}, {14, 21}});
        break;
    case IconName::Ruler:
        s.closed({{3, 15}, {15, 3}, {21, 9}, {9, 21}});
        s.line(6, 12, 7.8, 13.8);
        s.line(9, 9, 11.6, 11.6);
        s.line(12, 6, 13.8, 7.8);
        break;
    case IconName::Chart:
        s.line(4, 20, 20, 20);
        s.line(7, 17, 7, 12);
        s.line(12, 17, 12, 6);
        s.line(17, 17, 17, 10);
        break;
    case IconName::History: {
        const QRectF r(4, 4, 16, 16);
        QPainterPath arc;
        arc.arcMoveTo(r, 180);
        // A negative sweep runs clockwise. Starting at nine o'clock (4,12), 300 degrees ends at
        // 240 degrees, leaving a 60-degree gap at lower left; the arrowhead sits at the start
        // point.
        arc.arcTo(r, 180, -300);
        s.path(arc);
        s.poly({{1.8, 9.8}, {4, 12}, {6.2, 9.8}});
        s.poly({{12, 8}, {12, 12}, {14.8, 13.8}});
        break;
    }
    case IconName::People: {
        s.circle(9, 8, 3);
        QPainterPath a;
        // Only the upper half of each body ellipse is drawn. The rectangle can reach past 24, but
        // the stroke ends at its middle, here y = 19.5.
        const QRectF ra(3, 13.5, 12, 12);
        a.arcMoveTo(ra, 0);
        a.arcTo(ra, 0, 180);
        s.path(a);
        s.circle(16.5, 8.5, 2.5);
        QPainterPath b;
        const QRectF rb(13.5, 14, 8, 9);
        b.arcMoveTo(rb, 90);
        b.arcTo(rb, 90, -90);
        s.path(b);
        break;
    }
    case IconName::Person: {
        s.circle(12, 8, 3.5);
        QPainterPath a;
        const QRectF r(5, 14, 14, 12);
        a.arcMoveTo(r, 0);
        a.arcTo(r, 0, 180);
        s.path(a);
        break;
    }
    case IconName::Logout:
        s.poly({{10, 4}, {5, 4}, {5, 20}, {10, 20}});
        s.line(10, 12, 20, 12);
        s.poly({{16, 8}, {20, 12}, {16, 16}});
        break;
    case IconName::Login:
        s.poly({{14, 4}, {19, 4}, {19, 20}, {14, 20}});
        s.line(4, 12, 14, 12);
        s.poly({{10, 8}, {14, 12}, {10, 16}});
        break;
    case IconName::Tune:
        s.line(4, 7, 7, 7);
        s.circle(9, 7, 2);
        s.line(11, 7, 20, 7);
        s.line(4, 12, 13, 12);
        s.circle(15, 12, 2);
        s.line(17, 12, 20, 12);
        s.line(4, 17, 6, 17);
        s.circle(8, 17, 2);
        s.line(10, 17, 20, 17);
        break;
    case IconName::Download:
        s.line(12, 4, 12, 15);
        s.poly({{7, 10}, {12, 15}, {17, 10}});
        s.line(5, 20, 19, 20);
        break;
    case IconName::Upload:
        s.line(12, 15, 12, 4);
        s.poly({{7, 9}, {12, 4}, {17, 9}});
        s.line(5, 20, 19, 20);
        break;
    case IconName::Delete:
        s.line(4, 6, 20, 6);
        s.poly({{9, 6}, {9, 3.5}, {15, 3.5}, {15, 6}});
        s.poly({{6, 6}, {7, 20.5}, {17, 20.5}, {18, 6}});
        s.line(10, 10, 10, 16.5);
        s.line(14, 10, 14, 16.5);
        break;
    case IconName::Warning:
        s.closed({{12, 3.5}, {21.5, 20}, {2.5, 20}});
        s.line(12, 9.5, 12, 14);
        s.dot(12, 17);
        break;
    case IconName::Error:
        s.circle(12, 12, 9);
        s.line(12, 7, 12, 13);
        s.dot(12, 16.5);
        break;
    case IconName::Info:
        s.circle(12, 12, 9);
        s.line(12, 11, 12, 17);
        s.dot(12, 7.7);
        break;
    case IconName::Image:
        s.frame();
        s.circle(8.5, 9.5, 1.8);
        s.poly({{3, 17}, {9, 12}, {13, 15.5}, {16, 13}, {21, 17}});
        break;
    case IconName::PhotoLibrary:
        s.box(7, 3, 14, 14);
        s.poly({{7, 14}, {11, 10.5}, {14, 13}, {16, 11.5}, {21, 15}});
        s.poly({{3, 7}, {3, 21}, {17, 21}});
        break;
    case IconName::Video:
        s.box(3, 6, 13, 12);
        s.closed({{16, 10}, {21, 7}, {21, 17}, {16, 14}});
        break;
    case IconName::Attachment: {
        QPainterPath p;
        p.moveTo(16.5, 7);
        p.lineTo(16.5, 16);
        // arcTo first draws a straight line from the current point to the arc's start. The path
        // therefore alternates straight sides and half-circle turns into nested U shapes.
        p.arcTo(QRectF(8.5, 12, 8, 8), 0, -180);
        p.lineTo(8.5, 6.5);
        p.arcTo(QRectF(8.5, 4, 5, 5), 180, -180);
        p.lineTo(13.5, 15);
        p.arcTo(QRectF(11, 13.75, 2.5, 2.5), 0, -180);
        p.lineTo(11, 7.5);
        s.path(p);
        break;
    }
    case IconName::Search:
        s.magnifier();
        break;
    case IconName::Lock: {
        s.box(5, 10, 14, 11);
        QPainterPath p;
        p.moveTo(8, 10);
        p.lineTo(8, 7);
        // A sweep from 180 to 0 through 90 is the top half of the circle. It starts at (8,7), the
        // point the line before it reached, so the shackle is one unbroken stroke.
        p.arcTo(QRectF(8, 3, 8, 8), 180, -180);
        p.lineTo(16, 10);
        s.path(p);
        s.dot(12, 15.5);
        break;
    }
    case IconName::Eye:
        s.eye();
        break;
    case IconName::EyeOff:
        s.eye();
        s.line(4, 4, 20, 20);
        break;
    case IconName::Badge: {
        s.box(3, 5, 18, 14);
        s.circle(8.5, 10.5, 2);
        QPainterPath p;
        const QRectF r(5.5, 14, 6, 5);
        p.arcMoveTo(r, 0);
        p.arcTo(r, 0, 180);
        s.path(p);
        s.line(14, 10, 18, 10);
        s.line(14, 14, 18, 14);
        break;
    }
    case IconName::Print:
        s.poly({{7, 9}, {7, 3}, {17, 3}, {17, 9}});
        s.box(3, 9, 18, 8);
        s.closed({{7, 14}, {17, 14}, {17, 21}, {7, 21}});
        break;
    case IconName::Table:
        s.box(3, 4, 18, 16);
        s.line(3, 9.5, 21, 9.5);
        s.line(3, 14.5, 21, 14.5);
        s.line(9, 4, 9, 20);
        break;
    case IconName::Share:
        s.circle(18, 5, 2.5);
        s.circle(6, 12, 2.5);
        s.circle(18, 19, 2.5);
        s.line(8.2, 10.8, 15.8, 6.2);
        s.line(8.2, 13.2, 15.8, 17.8);
        break;
    case IconName::Copy: {
        s.box(8, 8, 12, 13);
        QPainterPath p;
        p.moveTo(4, 16);
        p.lineTo(4, 5.5);
        p.quadTo(4, 4, 5.5, 4);
        p.lineTo(15, 4);
        s.path(p);
        break;
    }
    case IconName::ZoomIn:
        s.magnifier();
        s.line(10.5, 8, 10.5, 13);
        s.line(8, 10.5, 13, 10.5);
        break;
    case IconName::ZoomOut:
        s.magnifier();
        s.line(8, 10.5, 13, 10.5);
        break;
    case IconName::ExpandMore:
        s.poly({{6, 9}, {12, 15}, {18, 9}});
        break;
    case IconName::ExpandLess:
        s.poly({{6, 15}, {12, 9}, {18, 15}});
        break;
    case IconName::ChevronRight:
        s.poly({{9, 6}, {15, 12}, {9, 18}});
        break;
    case IconName::ChevronLeft:
        s.poly({{15, 6}, {9, 12}, {15, 18}});
        break;
    case IconName::Edit:
        s.closed({{4, 20}, {5, 15.5}, {15.5, 5}, {19, 8.5}, {8.5, 19}});
        s.line(13, 7.5, 16.5, 11);
        break;
    case IconName::Folder:
        s.closed({{3, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 19}, {3, 19}});
        break;
    case IconName::File:
        s.closed({{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}});
        s.poly({{14, 3}, {14, 8}, {19, 8}});
        break;
    case IconName::Cloud:
        s.cloud();
        break;
    case IconName::CloudOff:
        s.cloud();
        s.line(3, 3, 21, 21);
        break;
    case IconName::Key:
        s.circle(7.5, 12, 4);
        s.line(11.5, 12, 21, 12);
        s.line(16, 12, 16, 15);
        s.line(19.5, 12, 19.5, 15);
        break;
    case IconName::Helmet: {
        QPainterPath dome;
        // The top half of this 20-unit-tall ellipse spans y 7 to 17, so the dome sits right on the
        // brim drawn at y=17.
        const QRectF r(5, 7, 14, 20);
        dome.arcMoveTo(r, 180);
        dome.arcTo(r, 180, -180);
        s.path(dome);
        s.line(12, 7, 12, 11);
        s.box(3, 17, 18, 3, 1.5);
        break;
    }
    case IconName::PersonLock: {
        s.circle(9, 7, 3.5);
        QPainterPath body;
        const QRectF r(2, 13, 14, 12);
        body.arcMoveTo(r, 0);
        body.arcTo(r, 0, 180);
        s.path(body);
        s.box(14, 15, 8, 6, 1.5);
        QPainterPath shackle;
        shackle.moveTo(15.5, 15);
        shackle.lineTo(15.5, 13.5);
        shackle.arcTo(QRectF(15.5, 11, 5, 5), 180, -180);
        shackle.lineTo(20.5, 15);
        s.path(shackle);
        break;
    }
    case IconName::BrokenImage:
        s.frame();
        s.poly({{3, 13}, {7, 9.5}, {11, 13.5}, {15, 9.5}, {21, 13}});
        break;
    case IconName::MoreVert:
        s.dot(12, 5, 1.7);
        s.dot(12, 12, 1.7);
        s.dot(12, 19, 1.7);
        break;
    case IconName::Save:
        s.closed({{3, 3}, {16, 3}, {21, 8}, {21, 21}, {3, 21}});
        s.poly({{7, 3}, {7, 8}, {15, 8}, {15, 3}});
        s.circle(12, 15, 2.5);
        break;
    case IconName::Send:
        s.closed({{3, 20}, {21, 12}, {3, 4}, {6, 12}});
        s.line(6, 12, 13, 12);
        break;
    case IconName::SystemUpdate:
        // A device with an arrow down into it.
        s.box(6, 2.5, 12, 19, 2);
        s.line(10, 19, 14, 19);
        s.line(12, 6.5, 12, 14);
        s.poly({{9, 11}, {12, 14}, {15, 11}});
        break;
    case IconName::Undo: {
        // An arrow turning back to the left.
        QPainterPath p;
        p.moveTo(5, 9);
        p.lineTo(14, 9);
        p.cubicTo(21, 9, 21, 19, 14, 19);
        p.lineTo(9, 19);
        s.path(p);
        s.poly({{9, 5}, {5, 9}, {9, 13}});
        break;
    }
    }
}

// Lets QIcon draw at whatever size and mode a widget asks for. It holds only the name and two
// colours, and clone copies them, so copies of a QIcon stay independent.
class KitIconEngine : public QIconEngine {
public:
    KitIconEngine(IconName name, QColor normal, QColor disabled)
        : m_name(name), m_normal(normal), m_disabled(disabled) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // Only QIcon::Disabled picks the disabled colour; Active and Selected use the normal
        // colour, and the on/off state is ignored.
        Icons::paint(*painter, rect, m_name, mode == QIcon::Disabled ? m_disabled : m_normal);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Drawn in physical pixels and then tagged with the ratio, so it shows at logical size:
        // 24x24 at scale 2 is painted as 48x48 with ratio 2. The painter is ended before the ratio
        // is set.
        QPixmap pm(size * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size * scale), mode, state);
        p.end();
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    // The drawing scales to any rectangle, so every requested size is delivered exactly.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new KitIconEngine(m_name, m_normal, m_disabled); }
    QString key() const override { return QStringLiteral("zendrel-kit"); }

private:
    IconName m_name;
    QColor m_normal;
    QColor m_disabled;
};

} // namespace

QIcon Icons::icon(IconName name, const QColor &color, const QColor &disabled)
{
    // A null QIcon is returned rather than an engine that would paint nothing.
    if (name == IconName::None)
        return {};
    // A default-constructed, invalid disabled colour falls back to the light theme's
    // disabledContent.
    return QIcon(new KitIconEngine(name, color, disabled.isValid() ? disabled : AppTheme::light().disabledContent));
}

QPixmap Icons::pixmap(IconName name, int size, const QColor &color, qreal devicePixelRatio)
{
    // For example, size 24 at ratio 2 gives a 48x48 pixmap painted at scale 2 and shown as 24
    // logical pixels.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(p, QRectF(0, 0, size * devicePixelRatio, size * devicePixelRatio), name, color);
    p.end();
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

void Icons::paint(QPainter &painter, const QRectF &rect, IconName name, const QColor &color)
{
    // Save and restore keep the antialiasing hint, the transform and the pen and brush that Pen
    // sets from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // The axes scale separately, so a non-square rectangle stretches the icon.
    painter.scale(rect.width() / 24.0, rect.height() / 24.0);
    draw(painter, name, color);
    painter.restore();
}

} // namespace zendrel
