/*
 * Drives an image view widget through its load states, fitting, zoom, pan, thumbnail mode and
 * address fetching. Pictures come from three sources: files written to a temporary folder,
 * in-memory images, or a loopback server that answers over real TCP. A file or address load is
 * asynchronous. setFile and setUrl return in Loading, and tests poll with waitUntil until the view
 * settles in Ready or Failed. Geometry is checked through imageRect, the picture's rectangle in
 * widget coordinates, so fitting and clamping can be compared as numbers.
 */
#include "ui/image_view.h"

#include "support/test_env.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace zendrel;
using namespace zendrel::test;

namespace {

// Encodes a solid image of the given size as PNG in memory, so the server can send a picture whose
// decoded size the test knows in advance.
QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x10, 0x26, 0x1F));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A loopback HTTP server with one canned answer per path: enough for a picture from an address.
class PictureServer : public QObject {
public:
    PictureServer()
    {
        // No port is given, so the system picks a free one, and url reads it back with serverPort.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // The loop is needed because several connections can queue before one newConnection
            // signal is handled. Each socket answers on its own reads and deletes itself once the
            // peer disconnects.
            while (auto *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    void answer(QTcpSocket *socket)
    {
        // A request can arrive in several pieces, so bytes gather until the blank line that ends
        // the headers. The buffer is then emptied for the next request.
        m_buffer += socket->readAll();
        if (!m_buffer.contains("\r\n\r\n"))
            return;
        // A request line reads "GET /path HTTP/1.1", so the second space-separated token is the
        // path. value(1) gives an empty array when there is no such token, which falls through to
        // the 404 branch.
        const QByteArray path = m_buffer.split(' ').value(1);
        m_buffer.clear();
        QByteArray status = "200 OK";
        QByteArray body;
        // There are three outcomes. "/foto.png" is a real 400x300 PNG, "/roto.png" is a 200 answer
        // whose body is not a picture, and any other path is a 404 with an empty body. The view
        // must fail both on a bad status and on bad content.
        if (path == "/foto.png")
            body = pngBytes(QSize(400, 300));
        else if (path == "/roto.png")
            body = "no es una imagen";
        else
            status = "404 Not Found";
        // Content-Length is taken from the body, so it is 0 for the 404. The connection is closed
        // after the write so the client sees the end of the answer.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_buffer;
};

// True once loading has ended either way. Tests wait on this rather than on Ready, so a failed
// load ends the wait instead of running it to its time limit.
bool settled(const ImageView &view)
{
    return view.state() == ImageView::State::Ready || view.state() == ImageView::State::Failed;
}

TEST(ImageView, LoadsAFileAndFailsOnAFileThatIsNoPicture)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("foto.jpg"));
    QImage(QSize(640, 480), QImage::Format_RGB32).save(good, "JPG");
    const QString bad = dir.filePath(QStringLiteral("roto.jpg"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no es una imagen");
    f.close();

    ImageView view;
    view.resize(400, 400);
    view.show();
    view.setFile(good);
    // The state is still Loading right after setFile, which shows that decoding happens later,
    // outside the call.
    EXPECT_EQ(view.state(), ImageView::State::Loading);
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    EXPECT_EQ(view.state(), ImageView::State::Ready);
    EXPECT_EQ(view.imageSize(), QSize(640, 480));
    // Fitting a 640x480 picture into 400x400: the scale is min(400/640, 400/480) = 0.625, giving
    // 400x300. The 100 spare rows are split evenly, which puts the top at 50.
    EXPECT_EQ(view.imageRect(), QRectF(0, 50, 400, 300)) << "fitted and centred";

    view.setFile(bad);
    ASSERT_TRUE(waitUntil([&] { return view.state() == ImageView::State::Failed; }));
    EXPECT_FALSE(view.errorText().isEmpty());

    // A path that does not exist fails the same way as a file that is not a picture.
    view.setFile(dir.filePath(QStringLiteral("no-existe.jpg")));
    ASSERT_TRUE(waitUntil([&] { return view.state() == ImageView::State::Failed; }));
}

TEST(ImageView, ALaterPictureWinsOverOneStillLoading)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.png"));
    const QString second = dir.filePath(QStringLiteral("b.png"));
    QImage(QSize(100, 100), QImage::Format_RGB32).save(first);
    QImage(QSize(200, 50), QImage::Format_RGB32).save(second);
    ImageView view;
    view.setFile(first);
    view.setFile(second);
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    // The extra wait lets any late result from the first file arrive. The size must still be the
    // second picture's 200x50.
    QTest::qWait(50);
    EXPECT_EQ(view.imageSize(), QSize(200, 50));
}

TEST(ImageView, ZoomStaysWithinItsLimitsAndPanCannotLeaveTheEdges)
{
    ImageView view;
    view.resize(400, 300);
    // An 800x600 picture fits a 400x300 view at half scale. Zoom is measured against that fit, so
    // 1.0 means fitted.
    view.setImage(QImage(QSize(800, 600), QImage::Format_RGB32));
    ASSERT_EQ(view.state(), ImageView::State::Ready);

    // A zoom below 1.0 is clamped up to 1.0. At the fitted size there is nothing to pan, so the
    // pan stays at zero.
    view.setZoom(0.2);
    EXPECT_EQ(view.zoom(), 1.0);
    view.panBy(QPointF(50, 50));
    EXPECT_EQ(view.pan(), QPointF(0, 0)) << "a fitted picture does not move";

    view.setZoom(100);
    EXPECT_EQ(view.zoom(), ImageView::maxZoom);
    view.resetView();

    // Zooming around a corner keeps that corner's picture point under it.
    view.setZoom(2.0, QPointF(0, 0));
    // At zoom 2.0 the picture is drawn at 800x600 (0.5 x 2), twice the view in each direction, so
    // it can travel 400 across and 300 down.
    EXPECT_EQ(view.imageRect().topLeft(), QPointF(0, 0));
    view.panBy(QPointF(500, 500));
    EXPECT_EQ(view.imageRect().topLeft(), QPointF(0, 0)) << "no gap at the left or top edge";
    // A pan far past the limit stops where the picture's bottom-right corner meets the view's,
    // which is 400 units left and 300 up from the start.
    view.panBy(QPointF(-5000, -5000));
    EXPECT_EQ(view.imageRect().bottomRight(), QPointF(400, 300)) << "no gap at the right or bottom edge";

    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(view.zoom(), 1.0) << "double click goes back to the fitted view";
}

TEST(ImageView, AThumbnailIsFilledByItsPictureCentredAndStaysStill)
{
    // thumbnail builds a 58x58 view with no parent, so the unique_ptr owns it.
    std::unique_ptr<ImageView> thumb(ImageView::thumbnail(58));
    EXPECT_EQ(thumb->size(), QSize(58, 58));
    // A wide and a tall picture are both tried, so the covering scale is checked along each axis.
    // For example, 320x200 scales by 58/200 = 0.29 to 92.8x58, which cuts 17.4 from each side.
    for (const QSize picture : {QSize(320, 200), QSize(200, 320)}) {
        thumb->setImage(QImage(picture, QImage::Format_RGB32));
        const QRectF r = thumb->imageRect();
        constexpr double e = 1e-6; // scaling leaves rounding in the last digits
        EXPECT_TRUE(r.adjusted(-e, -e, e, e).contains(QRectF(0, 0, 58, 58))) << "no band beside the picture";
        EXPECT_NEAR(r.center().x(), 29, e) << "the overflow is cut evenly";
        EXPECT_NEAR(r.center().y(), 29, e);
        EXPECT_NEAR(std::min(r.width(), r.height()), 58.0, e);
    }
    // The check only needs the zoom to end at 1.0 after the double click, whether setZoom was
    // refused or the double click reset it.
    thumb->setZoom(2.0);
    QTest::mouseDClick(thumb.get(), Qt::LeftButton, {}, QPoint(29, 29));
    EXPECT_EQ(thumb->zoom(), 1.0) << "a thumbnail does not zoom";
}

// One address case: the test name, the path asked of the server, and the state the view must
// settle in.
struct AddressCase {
    const char *name;
    const char *path;
    ImageView::State expected;
};

// Cases print by name in test listings.
void PrintTo(const AddressCase &c, std::ostream *os) { *os << c.name; }

class ImageViewAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ImageViewAddressTest, FetchesAPictureFromAnAddress)
{
    const auto c = GetParam();
    PictureServer server;
    QNetworkAccessManager network;
    ImageView view;
    view.resize(300, 300);
    QSignalSpy states(&view, &ImageView::stateChanged);
    view.setUrl(server.url(QString::fromLatin1(c.path)), &network);
    EXPECT_EQ(view.state(), ImageView::State::Loading);
    // The wait is raised to ten seconds to allow for the round trip over loopback.
    ASSERT_TRUE(waitUntil([&] { return settled(view); }, std::chrono::seconds(10)));
    EXPECT_EQ(view.state(), c.expected);
    if (c.expected == ImageView::State::Ready) {
        EXPECT_EQ(view.imageSize(), QSize(400, 300));
    }
}

// The last argument names each instantiated test after its case, so listings show picture,
// not_found and not_a_picture.
INSTANTIATE_TEST_SUITE_P(Cases, ImageViewAddressTest,
                         ::testing::Values(AddressCase{"picture", "/foto.png", ImageView::State::Ready},
                                           AddressCase{"not_found", "/falta.png", ImageView::State::Failed},
                                           AddressCase{"not_a_picture", "/roto.png", ImageView::State::Failed}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ImageView, WithoutTheApplicationsNetworkAnAddressFailsAtOnce)
{
    // Local mode has no network manager; the view never makes one of its own.
    ImageView view;
    // With a null manager the state is already Failed when setUrl returns, before any turn of the
    // event loop.
    view.setUrl(QUrl(QStringLiteral("https://127.0.0.1:9/foto.png")), nullptr);
    EXPECT_EQ(view.state(), ImageView::State::Failed);
    // No QNetworkAccessManager appears among the view's children, so the view did not create one
    // of its own.
    EXPECT_TRUE(view.findChildren<QNetworkAccessManager *>().isEmpty());
}

TEST(ImageView, AViewDestroyedWhileFetchingLeavesNothingBehind)
{
    // Nothing answers on this port's queue until the view is gone; the fetch must end quietly.
    QTcpServer silent;
    // The server accepts connections into its queue, but nothing reads them, so the request stays
    // pending.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QNetworkAccessManager network;
    auto view = std::make_unique<ImageView>();
    view->setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/foto.png").arg(silent.serverPort())), &network);
    // The first wait lets the request start. Resetting the view destroys it in the middle of the
    // fetch, and the second wait lets any late network events run. The test passes only if none of
    // them reaches the deleted view.
    QTest::qWait(50);
    view.reset();
    QTest::qWait(50);
    SUCCEED();
}

} // namespace
