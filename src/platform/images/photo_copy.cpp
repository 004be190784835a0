#include "platform/images/photo_copy.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace zendrel {

namespace {

PhotoCopyResult copyBytes(const QString &source, const QString &target)
{
    QFile file(source);
    if (!file.copy(target))
        return {false, file.errorString()};
    return {};
}

// The size to decode the stored picture at, so that once turned upright it is at most maxWidth
// wide; invalid when it need not shrink.
QSize decodeSize(QSize stored, bool turnsSideways, int maxWidth)
{
    const int uprightWidth = turnsSideways ? stored.height() : stored.width();
    if (uprightWidth <= maxWidth || stored.isEmpty())
        return {};
    const double factor = double(maxWidth) / uprightWidth;
    if (turnsSideways)
        return {std::max(1, int(std::lround(stored.width() * factor))), maxWidth};
    return {maxWidth, std::max(1, int(std::lround(stored.height() * factor)))};
}

} // namespace

PhotoCopyResult copyPhoto(const QString &source, const QString &target, const PhotoLimits &limits)
{
    QImageReader reader(source);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    const bool jpeg = format == "jpeg" || format == "jpg";
    const bool png = format == "png";
    if (!jpeg && !png)
        return copyBytes(source, target);

    const QImageIOHandler::Transformations transformation = reader.transformation();
    const QSize scaled = decodeSize(reader.size(), transformation & QImageIOHandler::TransformationRotate90,
                                    limits.maxWidth);
    // PNG loses nothing by being kept as it is; only JPEG is encoded again at any size.
    if (png && !scaled.isValid() && transformation == QImageIOHandler::TransformationNone)
        return copyBytes(source, target);

    reader.setAutoTransform(true);
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    const QImage picture = reader.read();
    if (picture.isNull())
        return copyBytes(source, target);

    QImageWriter writer(target, jpeg ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png"));
    if (jpeg)
        writer.setQuality(limits.quality);
    if (!writer.write(picture)) {
        const QString error = writer.errorString();
        QFile::remove(target);
        return {false, error};
    }
    return {true, {}};
}

} // namespace zendrel
