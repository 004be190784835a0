/*
 * Resolves the application's folders from QStandardPaths or, once a test root is set, as named
 * subfolders under that root. The test root is shared state guarded by a mutex, so any thread can
 * set it or read it. Lookups only compute paths; ensure is the one call that creates folders.
 */
#include "platform/folders.h"

#include "common/errors.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

namespace zendrel {

namespace {
std::mutex rootMutex;
QString testRoot;

// A test root wins over the system. When the system gives no writable location, a subfolder of the
// home folder named after `sub` is used instead, such as "temp".
QString pick(const char *sub, QStandardPaths::StandardLocation location)
{
    {
        // The lock covers only the read of the root, not the system lookup below.
        std::lock_guard lock(rootMutex);
        if (!testRoot.isEmpty())
            return QDir(testRoot).filePath(QString::fromLatin1(sub));
    }
    QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        path = QDir::home().filePath(QString::fromLatin1(sub));
    return path;
}
} // namespace

QString AppFolders::support() { return pick("support", QStandardPaths::AppDataLocation); }
QString AppFolders::data() { return pick("data", QStandardPaths::AppLocalDataLocation); }
QString AppFolders::documents() { return pick("documents", QStandardPaths::DocumentsLocation); }
QString AppFolders::temporary() { return pick("temp", QStandardPaths::TempLocation); }
QString AppFolders::downloads() { return pick("downloads", QStandardPaths::DownloadLocation); }

void AppFolders::setRootForTesting(const QString &root)
{
    std::lock_guard lock(rootMutex);
    testRoot = root;
}

QString AppFolders::rootForTesting()
{
    std::lock_guard lock(rootMutex);
    return testRoot;
}

QString AppFolders::ensure(const QString &path)
{
    if (!QDir().mkpath(path))
        throw StorageError(QStringLiteral("No se pudo crear la carpeta %1").arg(QDir::toNativeSeparators(path)));
    return path;
}

} // namespace zendrel
