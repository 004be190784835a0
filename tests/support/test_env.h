#pragma once

#include <QString>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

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

// Runs the event loop until the task ends (tests only) and returns its value or rethrows.
template<typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30));

// Spins the event loop until pred() is true or the limit passes; returns pred().
bool waitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace zendrel::test

#include "support/test_env_impl.h"
