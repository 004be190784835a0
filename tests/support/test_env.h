#pragma once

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

} // namespace zendrel::test

