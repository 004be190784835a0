/*
 * Copies files picked for a report into that report's media folder under fresh uuid names, working
 * off the UI thread. copyPicked resolves the folder, runs copyAll on a worker and turns the
 * outcome's error text into StorageError. copyAll stops at the first failed copy and deletes the
 * copies it already made, so the caller gets every copy or none.
 */
#include "features/reports/data/report_media_folder.h"

#include "common/errors.h"
#include "common/uuid.h"
#include "platform/folders.h"
#include "platform/images/photo_copy.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace zendrel {

namespace {

struct CopyOutcome {
    QStringList copies;
    QString error;
};

CopyOutcome copyAll(const QString &folder, const QStringList &picked)
{
    CopyOutcome outcome;
    // mkpath also succeeds when the folder already exists, so later picks for the same report add
    // to the same folder.
    if (!QDir().mkpath(folder)) {
        outcome.error = QStringLiteral("No se pudo crear la carpeta %1").arg(folder);
        return outcome;
    }
    for (const QString &source : picked) {
        // A new uuid per file keeps two picked files with the same name from different folders
        // from overwriting each other.
        const QString target = QDir(folder).filePath(newUuid() + ReportMediaFolder::extensionOf(source));
        const PhotoCopyResult copied = copyPhoto(source, target, ReportMediaFolder::photoLimits());
        if (!copied.error.isEmpty()) {
            outcome.error = QStringLiteral("No se pudo copiar %1: %2").arg(ReportMediaFolder::fileNameOf(source), copied.error);
            for (const QString &made : std::as_const(outcome.copies))
                QFile::remove(made);
            outcome.copies.clear();
            return outcome;
        }
        outcome.copies.append(QDir::toNativeSeparators(target));
    }
    return outcome;
}

} // namespace

PhotoLimits ReportMediaFolder::photoLimits() { return PhotoLimits{.quality = 75, .maxWidth = 2000}; }

QString ReportMediaFolder::folderFor(const QString &reportId)
{
    return QDir::toNativeSeparators(QDir(AppFolders::documents()).filePath(QStringLiteral("report_media/") + reportId));
}

QString ReportMediaFolder::fileNameOf(const QString &path)
{
    // The later of the two separators wins, which handles mixed paths such as "C:\fotos/a.jpg"
    // giving "a.jpg"; with neither, cut is -1 and mid(0) returns the whole path.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString ReportMediaFolder::extensionOf(const QString &pickedPath)
{
    // Only the file name counts: a dot in a folder name ("C:\fotos.2024\IMG") is no extension.
    const QString name = fileNameOf(pickedPath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "foto.JPG" gives ".jpg"; "README" has no dot and gives "".
    if (dot < 0)
        return {};
    return QLatin1Char('.') + name.mid(dot + 1).toLower();
}

QCoro::Task<QStringList> ReportMediaFolder::copyPicked(QString reportId, QStringList pickedPaths)
{
    if (pickedPaths.isEmpty())
        co_return QStringList{};
    const QString folder = QDir::fromNativeSeparators(folderFor(reportId));
    CopyOutcome outcome = co_await QtConcurrent::run(copyAll, folder, pickedPaths);
    if (!outcome.error.isEmpty())
        throw StorageError(outcome.error);
    co_return outcome.copies;
}

} // namespace zendrel
