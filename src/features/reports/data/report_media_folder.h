#pragma once

#include "platform/images/photo_copy.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace zendrel {

// Where the photos and videos picked for a report are kept: copies under fresh names in
// "report_media/{report id}" of the documents folder, so a report never points into the
// user's own picture folders (which they may tidy up).
class ReportMediaFolder {
public:
    // The report's media folder, with native separators.
    static QString folderFor(const QString &reportId);

    // "." and the lower-cased text after the last "." of the file name, or "" without one.
    static QString extensionOf(const QString &pickedPath);

    // The text after the last "/" or "\", as shown in the media list.
    static QString fileNameOf(const QString &path);

    // How picked photos are kept: JPEG quality 75, at most 2000 pixels wide.
    static PhotoLimits photoLimits();

    // Copies each picked file, in order, to "{folder}/{uuid}{extension}" and returns the
    // copies' paths. Photos are turned upright and shrunk to photoLimits() (copyPhoto); videos
    // and other files are copied as they are. Runs off the UI thread (videos are large, photos
    // slow to encode). When any copy fails, the copies already made are removed and the error
    // is raised: all or nothing.
    static QCoro::Task<QStringList> copyPicked(QString reportId, QStringList pickedPaths);
};

} // namespace zendrel
