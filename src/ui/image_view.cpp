/*
 * Shows one picture taken from a file, a URL or a QImage, with empty, loading, failed and ready
 * states, and lets the user zoom and pan it. Each request bumps m_generation, and that number
 * travels through the asynchronous load; accept drops any result whose number is stale, so only
 * the latest request is shown. Decoding runs on a worker thread through QtConcurrent and is
 * awaited in QCoro coroutines. A shared m_alive flag lets a coroutine that resumes after the view
 * is destroyed return without touching it. The picture is drawn at fitScale times m_zoom and
 * offset from the centre by m_pan, which clampPan bounds. The thumbnail variant fills and crops a
 * square with rounded corners and takes no zoom.
 */
#include "ui/image_view.h"

#include "common/timeout.h"
#include "core/theme/app_theme.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"

#include <QBuffer>
#include <QFile>
#include <QGestureEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QTimer>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <utility>

namespace zendrel {

namespace {

// Either image is non-null, or error says why it is null.
struct Decoded {
    QImage image;
    QString error;
};

Decoded decode(QIODevice *device)
{
    QImageReader reader(device);
    // Applies the orientation stored in the file's metadata, so rotated photos appear upright.
    reader.setAutoTransform(true);
    Decoded d;
    d.image = reader.read();
    if (d.image.isNull())
        d.error = reader.errorString();
    return d;
}

Decoded decodeFileAt(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Decoded{QImage(), file.errorString()};
    return decode(&file);
}

Decoded decodeBytesOf(const QByteArray &bytes)
{
    // The buffer is opened read-only over a copy of the bytes, so the reader can run on a worker
    // thread.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer);
}

// Lambdas that capture coroutine parameters inside a co_await expression are miscompiled by
// GCC 12 (the capture is destroyed twice), so the work goes to plain functions.
QCoro::Task<Decoded> finished(QFuture<Decoded> future)
{
    // Suspends without blocking the event loop and moves out the Decoded value when the worker
    // finishes.
    co_return co_await future;
}

// One limit for decoding, used both for local files and for downloaded bytes.
constexpr std::chrono::seconds kFileLimit{15};
constexpr qreal kThumbnailRadius = 8;
const QString kFailedText = QStringLiteral("No se pudo cargar la imagen");

} // namespace

ImageView::ImageView(QWidget *parent) : QWidget(parent), m_alive(std::make_shared<bool>(true))
{
    setObjectName(QStringLiteral("imageView"));
    setMinimumSize(120, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grabGesture(Qt::PinchGesture);
    m_spinner = new ProgressSpinner(40, this);
    m_spinner->hide();
}

// The 40 px spinner is replaced by one at most half the side: size 60 gives 30, size 100 gives 40.
// The pinch gesture is released so it reaches the page around the thumbnail.
ImageView *ImageView::thumbnail(int size, QWidget *parent)
{
    auto *view = new ImageView(parent);
    view->m_thumbnail = true;
    view->setFixedSize(size, size);
    view->ungrabGesture(Qt::PinchGesture);
    delete view->m_spinner;
    view->m_spinner = new ProgressSpinner(std::min(40, size / 2), view);
    view->m_spinner->hide();
    return view;
}

ImageView::~ImageView()
{
    // A fetch still running resumes when its reply is aborted; it must find the view gone.
    *m_alive = false;
    if (m_reply)
        m_reply->abort();
}

// A load already running is not stopped; its result later reaches accept under an old generation
// and is dropped.
void ImageView::setFile(const QString &path)
{
    const quint64 generation = ++m_generation;
    m_image = QImage();
    setState(State::Loading);
    loadFile(path, generation);
}

void ImageView::setUrl(const QUrl &address, QNetworkAccessManager *network)
{
    const quint64 generation = ++m_generation;
    // Aborting makes the old fetch resume; it sees a stale generation and returns.
    if (m_reply)
        m_reply->abort();
    m_image = QImage();
    // A relative URL has no host to fetch from, so it fails at once, like an invalid one.
    if (!address.isValid() || address.isRelative()) {
        setState(State::Failed, QStringLiteral("Dirección no válida"));
        return;
    }
    if (!network) {
        setState(State::Failed, QStringLiteral("Sin conexión con la oficina"));
        return;
    }
    setState(State::Loading);
    fetch(address, network, generation);
}

void ImageView::setImage(const QImage &image)
{
    // No loading state is shown; a null image goes straight to Failed with the default text.
    ++m_generation;
    accept(m_generation, image, image.isNull() ? kFailedText : QString());
}

void ImageView::clear()
{
    ++m_generation;
    m_image = QImage();
    setState(State::Empty);
}

QCoro::Task<> ImageView::loadFile(QString path, quint64 generation)
{
    // The copy keeps the flag alive after the view is destroyed, which is what the check after the
    // suspension reads. The parameters are taken by value for the same reason.
    auto alive = m_alive;
    Decoded result;
    try {
        auto decoding = withTimeout(finished(QtConcurrent::run(decodeFileAt, path)), kFileLimit, kFailedText);
        result = co_await std::move(decoding);
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    if (!*alive)
        co_return;
    accept(generation, result.image, result.error);
}

QCoro::Task<> ImageView::fetch(QUrl address, QPointer<QNetworkAccessManager> network, quint64 generation)
{
    auto alive = m_alive;
    QNetworkRequest request(address);
    // Follows redirects except those that would lower security, such as HTTPS to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network->get(request);
    // Stored so that setUrl and the destructor can abort it.
    m_reply = reply;
    // Our own deadline: abort() alone cannot tell a time-out from a cancel.
    auto timedOut = std::make_shared<bool>(false);
    // Parented to the reply, so the timer goes away when the reply is deleted.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    deadline->start(fetchLimit);

    co_await reply;
    // deleteLater waits for the event loop, so reading the reply further down in this function
    // still works.
    reply->deleteLater();
    // alive must be checked first, since m_generation belongs to a view that may already be gone.
    if (!*alive || generation != m_generation)
        co_return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 means no HTTP status was given, as with non-HTTP schemes. Any 4xx or 5xx
    // status counts as a failure even when the transfer itself succeeded.
    if (reply->error() != QNetworkReply::NoError || (status != 0 && status >= 400)) {
        accept(generation, QImage(),
               *timedOut ? QStringLiteral("Tiempo de espera agotado") : reply->errorString());
        co_return;
    }
    const QByteArray bytes = reply->readAll();
    Decoded result;
    try {
        auto decoding = withTimeout(finished(QtConcurrent::run(decodeBytesOf, bytes)), kFileLimit, kFailedText);
        result = co_await std::move(decoding);
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    // Only liveness is checked here; accept compares the generation itself.
    if (!*alive)
        co_return;
    accept(generation, result.image, result.error);
}

void ImageView::accept(quint64 generation, QImage image, const QString &failure)
{
    if (generation != m_generation)
        return; // a newer picture was asked for meanwhile
    if (image.isNull()) {
        m_image = QImage();
        setState(State::Failed, failure.isEmpty() ? kFailedText : failure);
        return;
    }
    // A new picture always starts fitted, with zoom and pan reset.
    m_image = std::move(image);
    m_zoom = 1.0;
    m_pan = {};
    setState(State::Ready);
}

void ImageView::setState(State state, QString error)
{
    // The error text and the spinner are updated on every call, but stateChanged fires only on a
    // real change of state.
    m_error = std::move(error);
    m_spinner->setVisible(state == State::Loading);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    update();
    if (state != m_state) {
        m_state = state;
        emit stateChanged(state);
    }
}

// With a 400x300 view and an 800x400 image, across is 0.5 and down is 0.75. The normal view takes
// the smaller, 0.5, and shows all of the image at 400x200. A thumbnail takes the larger, so a
// 100x100 thumbnail uses 0.25 and crops a 200x100 picture. With no image or a zero-size view the
// scale is 1.0.
double ImageView::fitScale() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 1.0;
    const double across = double(width()) / m_image.width();
    const double down = double(height()) / m_image.height();
    return m_thumbnail ? std::max(across, down) : std::min(across, down);
}

QRectF ImageView::imageRect() const
{
    if (m_image.isNull())
        return {};
    const double scale = fitScale() * m_zoom;
    const QSizeF size(m_image.width() * scale, m_image.height() * scale);
    const QPointF centre = QRectF(rect()).center() + m_pan;
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

// An anchor with a negative coordinate is replaced by the view centre. The zoom is held between 1
// and maxZoom, so the picture never shrinks below its fitted size.
void ImageView::setZoom(double zoom, QPointF anchor)
{
    if (m_image.isNull() || m_thumbnail)
        return;
    if (anchor.x() < 0 || anchor.y() < 0)
        anchor = QRectF(rect()).center();
    const double newZoom = std::clamp(zoom, 1.0, maxZoom);
    const double oldScale = fitScale() * m_zoom;
    const double newScale = fitScale() * newZoom;
    // The picture's point under the anchor stays under it.
    const QPointF centre = QRectF(rect()).center() + m_pan;
    const QPointF picturePoint = (anchor - centre) / oldScale;
    // Example: the zoom goes from 1 to 2 at an anchor 100 px right of the centre with no pan.
    // picturePoint is 100/s, the new centre lands 200 px left of the anchor, and the pan becomes
    // -100 before clamping.
    const QPointF newCentre = anchor - picturePoint * newScale;
    m_zoom = newZoom;
    m_pan = newCentre - QRectF(rect()).center();
    clampPan();
    update();
}

// Each step multiplies or divides by 1.5; zooming out from 1.0 is held at 1.
void ImageView::zoomIn() { setZoom(m_zoom * 1.5); }
void ImageView::zoomOut() { setZoom(m_zoom / 1.5); }

void ImageView::resetView()
{
    // No clamp is needed, because a zero pan is always inside the allowed range.
    m_zoom = 1.0;
    m_pan = {};
    update();
}

void ImageView::panBy(QPointF delta)
{
    m_pan += delta;
    clampPan();
    update();
}

void ImageView::clampPan()
{
    const QRectF r = imageRect();
    // A picture narrower than the view stays centred; a wider one cannot leave a gap at an edge.
    const double spareX = std::max(0.0, (r.width() - width()) / 2.0);
    const double spareY = std::max(0.0, (r.height() - height()) / 2.0);
    m_pan.setX(std::clamp(m_pan.x(), -spareX, spareX));
    m_pan.setY(std::clamp(m_pan.y(), -spareY, spareY));
}

bool ImageView::event(QEvent *e)
{
    // Pinch arrives as a QGestureEvent with its centre in global coordinates, which are mapped
    // into the widget. A native zoom gesture gives a relative change, applied as 1 + value.
    if (e->type() == QEvent::Gesture) {
        auto *ge = static_cast<QGestureEvent *>(e);
        if (auto *pinch = static_cast<QPinchGesture *>(ge->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                setZoom(m_zoom * pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            ge->accept(pinch);
            return true;
        }
    }
    if (e->type() == QEvent::NativeGesture) {
        auto *ne = static_cast<QNativeGestureEvent *>(e);
        if (ne->gestureType() == Qt::ZoomNativeGesture) {
            setZoom(m_zoom * (1.0 + ne->value()), ne->position());
            return true;
        }
    }
    return QWidget::event(e);
}

// Loading paints only the background, because the spinner is a child widget that draws itself.
void ImageView::paintEvent(QPaintEvent *)
{
    const auto &theme = AppTheme::light();
    QPainter p(this);
    if (m_thumbnail) {
        QPainterPath corners;
        // The clip is set before the fill, so the background and the picture both get rounded
        // corners.
        corners.addRoundedRect(QRectF(rect()), kThumbnailRadius, kThumbnailRadius);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(corners);
    }
    p.fillRect(rect(), theme.surfaceContainer);
    if (m_state == State::Ready) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(imageRect(), m_image);
        return;
    }
    if (m_state == State::Loading)
        return;
    if (m_thumbnail) {
        // Too small for the text: the mark alone says what happened.
        const qreal side = std::min(width(), height()) * 0.6;
        const QRectF mark((width() - side) / 2, (height() - side) / 2, side, side);
        Icons::paint(p, mark, m_state == State::Failed ? IconName::BrokenImage : IconName::Image, theme.outline);
        return;
    }
    const int iconSize = 48;
    // The failed icon is lifted 14 px to make room for the line of text drawn under it.
    const QRectF iconRect((width() - iconSize) / 2.0, (height() - iconSize) / 2.0 - (m_state == State::Failed ? 14 : 0),
                          iconSize, iconSize);
    Icons::paint(p, iconRect, m_state == State::Failed ? IconName::BrokenImage : IconName::Image, theme.outline);
    if (m_state == State::Failed) {
        p.setPen(theme.onSurfaceVariant);
        p.drawText(QRectF(8, iconRect.bottom() + 8, width() - 16, 24), Qt::AlignHCenter | Qt::AlignTop, kFailedText);
    }
}

void ImageView::resizeEvent(QResizeEvent *e)
{
    // The spinner is recentred, and the pan is clamped again because fitScale depends on the size.
    QWidget::resizeEvent(e);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    clampPan();
}

void ImageView::wheelEvent(QWheelEvent *e)
{
    // A thumbnail lets the wheel scroll the page it sits in.
    if (m_state != State::Ready || m_thumbnail) {
        e->ignore();
        return;
    }
    // Only the sign of the vertical delta is used, so each wheel event zooms by 1.25 however large
    // it is. A purely horizontal scroll is ignored.
    const int steps = e->angleDelta().y();
    if (steps == 0) {
        e->ignore();
        return;
    }
    setZoom(steps > 0 ? m_zoom * 1.25 : m_zoom / 1.25, e->position());
    e->accept();
}

void ImageView::mousePressEvent(QMouseEvent *e)
{
    // Dragging starts only when zoomed in; at zoom 1 the pan range is zero anyway.
    if (e->button() == Qt::LeftButton && m_zoom > 1.0) {
        m_dragging = true;
        m_lastDrag = e->position();
        setCursor(Qt::ClosedHandCursor);
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void ImageView::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragging) {
        panBy(e->position() - m_lastDrag);
        m_lastDrag = e->position();
        e->accept();
        return;
    }
    QWidget::mouseMoveEvent(e);
}

void ImageView::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_dragging) {
        m_dragging = false;
        unsetCursor();
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (m_state != State::Ready || m_thumbnail)
        return;
    // A double-click toggles: when zoomed in, the view resets; otherwise it doubles the zoom
    // around the click point.
    if (m_zoom > 1.0)
        resetView();
    else
        setZoom(2.0, e->position());
}

} // namespace zendrel
