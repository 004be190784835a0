#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "support/await.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace zendrel::test {

// Every test program runs with the application folders under a fresh temporary root, so no
// test touches the real preferences, database or documents.
class TestEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// A temporary folder that the application folders point to for one test.
class ScopedAppRoot {
public:
    ScopedAppRoot();
    ~ScopedAppRoot();
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Writes `bytes` to the file `name` in `folder` and gives its path.
inline QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
    return path;
}

} // namespace zendrel::test

