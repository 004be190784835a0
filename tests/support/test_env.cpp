/*
 * Points the application folders at temporary directories: TestEnvironment sets one root for the
 * whole program, and each ScopedAppRoot swaps in its own folder for one test and restores the
 * previous root on destruction.
 */
#include "support/test_env.h"

#include "platform/folders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <memory>

namespace zendrel::test {

namespace {
std::unique_ptr<QTemporaryDir> programRoot;
}

void TestEnvironment::SetUp()
{
    programRoot = std::make_unique<QTemporaryDir>();
    AppFolders::setRootForTesting(programRoot->path());
}

void TestEnvironment::TearDown()
{
    AppFolders::setRootForTesting({});
    programRoot.reset();
}

ScopedAppRoot::ScopedAppRoot() : m_previous(AppFolders::rootForTesting())
{
    AppFolders::setRootForTesting(m_dir.path());
}

ScopedAppRoot::~ScopedAppRoot() { AppFolders::setRootForTesting(m_previous); }

} // namespace zendrel::test
