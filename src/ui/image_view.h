#pragma once

#include <QImage>
#include <QPointer>
#include <QPointF>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace zendrel {

class ProgressSpinner;

// Shows one picture, from a file or from an address, fitted to the view. The wheel, a pinch or
// the zoom operations enlarge it around a point; dragging pans it; a double click goes back to
// the fitted view (or doubles the size). While loading it shows a progress indicator; when the
// picture cannot be had, a broken-image mark and a short text. A thumbnail (thumbnail()) is the
// same view as a still square: the picture cropped to fill it, rounded corners, no zoom.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Ready, Failed };
    Q_ENUM(State)

    static constexpr double maxZoom = 8.0;
    static constexpr std::chrono::seconds fetchLimit{30};

    explicit ImageView(QWidget *parent = nullptr);
    ~ImageView() override;

    // A still square of `size` pixels that the picture fills, its overflow cut off evenly.
    static ImageView *thumbnail(int size, QWidget *parent = nullptr);
    bool isThumbnail() const { return m_thumbnail; }

    // Reads and decodes the file away from the UI thread (orientation from EXIF applied).
    void setFile(const QString &path);
    // Fetches the address through the application's network manager (AppServices::network()), so
    // the backend's certificate settings apply. Without one (local mode) the view fails.
    void setUrl(const QUrl &address, QNetworkAccessManager *network);
    void setImage(const QImage &image);
    void clear();

    State state() const { return m_state; }
    QString errorText() const { return m_error; }
    QSize imageSize() const { return m_image.size(); }
    const QImage &image() const { return m_image; }

    // 1 is the fitted size; at most maxZoom.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom, QPointF anchor = QPointF(-1, -1));
    void zoomIn();
    void zoomOut();
    void resetView();
    // Where the picture's centre is shifted from the view's centre, in view pixels.
    QPointF pan() const { return m_pan; }
    void panBy(QPointF delta);
    // The picture's rectangle in the view.
    QRectF imageRect() const;

signals:
    void stateChanged(zendrel::ImageView::State state);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void setState(State state, QString error = {});
    void accept(quint64 generation, QImage image, const QString &failure);
    double fitScale() const;
    void clampPan();
    QCoro::Task<> loadFile(QString path, quint64 generation);
    QCoro::Task<> fetch(QUrl address, QPointer<QNetworkAccessManager> network, quint64 generation);

    State m_state = State::Empty;
    QString m_error;
    QImage m_image;
    double m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_lastDrag;
    bool m_dragging = false;
    bool m_thumbnail = false;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive;
    QPointer<QNetworkReply> m_reply;
    ProgressSpinner *m_spinner;
};

} // namespace zendrel
