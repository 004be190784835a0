#include <QLocale>

#include <gtest/gtest.h>

#if ZENDREL_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#if ZENDREL_TEST_FOLDERS
#include "support/test_env.h"
#endif

// Three flavours of one main: pure logic (an event loop for tasks, nothing else), with the
// application folders under a temporary root, and with widgets (offscreen).
int main(int argc, char **argv)
{
#if ZENDREL_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
#if ZENDREL_TEST_FOLDERS
    ::testing::AddGlobalTestEnvironment(new zendrel::test::TestEnvironment);
#endif
    return RUN_ALL_TESTS();
}
