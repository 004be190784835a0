#pragma once

#include <QString>

namespace zendrel {

// How far a copied photo is shrunk: the JPEG quality (0 to 100) and the largest width in pixels
// of the picture as it is seen, upright.
struct PhotoLimits {
    int quality = 75;
    int maxWidth = 2000;
};

struct PhotoCopyResult {
    // Whether the copy is a new encoding of the picture rather than the same bytes.
    bool reencoded = false;
    // Why the copy could not be written; empty on success.
    QString error;
};

// Copies `source` to `target`, which must not exist yet. A JPEG picture is turned upright by its
// EXIF orientation, narrowed to the largest width keeping its proportions, and encoded again as
// JPEG at the given quality, without its metadata; a PNG picture is treated alike and stays PNG
// (lossless, so it is encoded again only when it has to be turned or narrowed). Anything else,
// videos, other picture formats and pictures that cannot be read, is copied byte for byte.
// The format is told by the content, not by the name. Blocking: run it off the user-interface
// thread.
PhotoCopyResult copyPhoto(const QString &source, const QString &target, const PhotoLimits &limits);

} // namespace zendrel
