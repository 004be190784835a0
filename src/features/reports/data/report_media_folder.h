#pragma once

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

    // Copies each picked file, in order, to "{folder}/{uuid}{extension}" and returns the
    // copies' paths. Runs the copying off the UI thread (videos are large). When any copy
    // fails, the copies already made are removed and the error is raised: all or nothing.
    static QCoro::Task<QStringList> copyPicked(QString reportId, QStringList pickedPaths);
};

} // namespace zendrel
