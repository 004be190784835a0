#pragma once

// Camera-like pictures for the media folder tests and the photo benchmark.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

#include <cmath>

namespace zendrel::test {

// An EXIF block (APP1) that holds only the orientation tag: 6 means "turn 90° clockwise to
// show", as a phone held upright writes it.
inline QByteArray exifOrientation(quint16 orientation)
{
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8); // big-endian, first directory at 8
    tiff.append("\x00\x01", 2);                          // one entry
    tiff.append("\x01\x12\x00\x03\x00\x00\x00\x01", 8);  // orientation, SHORT, count 1
    tiff.append(char(orientation >> 8)).append(char(orientation & 0xFF)).append("\x00\x00", 2);
    tiff.append("\x00\x00\x00\x00", 4); // no next directory
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    const int length = int(payload.size()) + 2;
    return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

// A picture with the look of a photo (smooth light with fine grain, which is what JPEG spends its
// bytes on) and a red block in its top-left corner, to tell which way up it comes out.
inline QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator grain(7);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(grain.bounded(24)) - 12;
            const int r = std::clamp(60 + 80 * x / width + noise, 0, 255);
            const int g = std::clamp(90 + int(50 * std::sin(y * 0.01)) + noise, 0, 255);
            const int b = std::clamp(150 + 60 * y / height + noise, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    QPainter(&image).fillRect(0, 0, width / 4, height / 4, QColor(230, 20, 20));
    return image;
}

// Writes `image` as a JPEG at camera quality, with the EXIF orientation when one is given.
inline bool writeCameraJpeg(const QString &path, const QImage &image, quint16 orientation = 0)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 92))
        return false;
    QByteArray bytes = buffer.data();
    if (orientation != 0)
        bytes.insert(2, exifOrientation(orientation)); // right after the start-of-image marker
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace zendrel::test
