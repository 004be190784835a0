/*
 * Checks how ReportMediaFolder::copyPicked copies a picked file into a report's media. A phone
 * JPEG with an EXIF orientation comes out turned upright, narrowed, smaller and without the tag. A
 * PNG stays PNG, shrinks only when wide, and is kept byte for byte otherwise. A video, a file that
 * merely starts like a JPEG, and any other file are copied unchanged. Each test writes its source
 * under the fixture's app root and copies it alone through copyOne.
 */
#include "features/reports/data/report_media_folder.h"

#include "photo_fixtures.h"
#include "platform/folders.h"
#include "support/await.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

namespace zendrel::test {
namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isRed(QRgb pixel) { return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }

class ReportMediaFolderTest : public ::testing::Test {
protected:
    QString picked(const QString &name) const { return QDir(root.path()).filePath(name); }

    // Copies the one source for report "report-1" and returns the copy with forward slashes, so
    // the extension checks hold on any platform. A result of the wrong size fails the expectation
    // and yields an empty path rather than a crash.
    QString copyOne(const QString &source)
    {
        const QStringList copies = await(ReportMediaFolder::copyPicked(QStringLiteral("report-1"), {source}));
        EXPECT_EQ(copies.size(), 1);
        return copies.isEmpty() ? QString() : QDir::fromNativeSeparators(copies.first());
    }

    ScopedAppRoot root;
};

TEST_F(ReportMediaFolderTest, PhoneJpegComesOutUprightNarrowedAndWithoutItsOrientation)
{
    // Stored sideways, 4000 × 2400, shown upright as 2400 × 4000.
    const QString source = picked("IMG_0001.JPG");
    ASSERT_TRUE(writeCameraJpeg(source, photoLike(4000, 2400), 6));
    // Confirms Qt reads the fixture's orientation 6 as a 90° turn, so the later TransformationNone
    // shows that the copy dropped the tag.
    ASSERT_EQ(QImageReader(source).transformation(), QImageIOHandler::TransformationRotate90);

    const QString copy = copyOne(source);
    EXPECT_TRUE(copy.endsWith(".jpg"));
    QImageReader reader(copy);
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone) << "the orientation tag is gone";
    const QImage image = reader.read();
    // Upright, the picture is 2400 × 4000. Narrowed to 2000 wide, its height becomes 4000 × 2000 /
    // 2400 = 3333.3, stored as 3333.
    EXPECT_EQ(image.size(), QSize(2000, 3333));
    // The red block of the stored top-left corner is now top right.
    EXPECT_TRUE(isRed(image.pixel(1900, 100)));
    EXPECT_FALSE(isRed(image.pixel(100, 100)));
    EXPECT_LT(QFileInfo(copy).size(), QFileInfo(source).size());
}

TEST_F(ReportMediaFolderTest, PngStaysPngAndOnlyShrinksWhenWide)
{
    struct Case {
        const char *name;
        QSize size;
        QSize copied;
    };
    // The wide PNG narrows the same way: 1000 × 2000 / 2600 = 769.2, so 769 high. The 800 × 600
    // one is under the width and is left alone.
    for (const Case &c : {Case{"wide.png", {2600, 1000}, {2000, 769}}, Case{"small.PNG", {800, 600}, {800, 600}}}) {
        SCOPED_TRACE(c.name);
        const QString source = picked(QString::fromUtf8(c.name));
        ASSERT_TRUE(photoLike(c.size.width(), c.size.height()).save(source, "PNG"));
        const QString copy = copyOne(source);
        EXPECT_TRUE(copy.endsWith(".png"));
        QImageReader reader(copy);
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), "png");
        EXPECT_EQ(reader.size(), c.copied);
        if (c.size == c.copied) {
            EXPECT_EQ(bytesOf(copy), bytesOf(source)) << "a PNG with nothing to change is kept as it is";
        }
    }
}

TEST_F(ReportMediaFolderTest, VideosAndFilesThatAreNoJpegOrPngAreCopiedByteForByte)
{
    QByteArray video(3 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < video.size(); ++i)
        video[i] = char(i * 7919 % 251);
    // The broken JPEG has a JPEG-like start but no picture after it, so it is expected to be
    // copied as bytes rather than re-encoded or rejected.
    const std::pair<const char *, QByteArray> cases[] = {
        {"clip.MP4", video},
        {"broken.jpg", QByteArray("\xFF\xD8\xFF" " not really a picture")},
        {"notes.bin", QByteArray("plain bytes")},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        QFile file(picked(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(bytesOf(copyOne(file.fileName())), bytes);
    }
}

} // namespace
} // namespace zendrel::test
