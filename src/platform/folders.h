#pragma once

#include <QString>

namespace zendrel {

// The operating system's folders the application uses. Tests redirect all of them under one
// temporary root with setRootForTesting.
class AppFolders {
public:
    static QString support();   // application support (technical log)
    static QString data();      // per-installation data (local database, preferences)
    static QString documents(); // photo copies, official document copies, backups
    static QString temporary(); // exports before they are shared
    static QString downloads(); // media archives

    static void setRootForTesting(const QString &root);
    static QString rootForTesting();

    // Creates the folder with its parents; throws StorageError when that fails.
    static QString ensure(const QString &path);
};

} // namespace zendrel
