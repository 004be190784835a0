#pragma once

#include "core/services/app_services.h"
#include "core/theme/app_theme.h"
#include "features/reports/data/local_report_store.h"
#include "support/await.h"
#include "support/qt_print.h"
#include "support/scripted_shell.h"
#include "support/test_env.h"
#include "ui/app_style.h"
#include "ui/dialog_host.h"
#include "ui/navigator.h"
#include "ui/page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace zendrel::test {

// What every screen test stands on: a themed window with a navigator and a root page, shown
// offscreen, and the application services over a real store in a fresh folder with a scripted
// shell. Screens are built with `services` as the application builds them.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStyle::declareLocale();
        AppStyle::apply(AppTheme::light());
        freshStore();
        openWindow();
    }

    void TearDown() override
    {
        closeWindow();
        await(LocalReportStore::closeForTesting());
        LocalReportStore::failOperationForTesting(-1);
        appRoot.reset();
    }

    // A new, empty folder and store, as on another machine. Closes the window first.
    void freshStore()
    {
        closeWindow();
        // The next store operation opens the database of the new folder.
        await(LocalReportStore::closeForTesting());
        appRoot.reset();
        appRoot = std::make_unique<ScopedAppRoot>();
    }

    void openWindow(QSize size = {1100, 900})
    {
        closeWindow();
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        root = new Page;
        root->setTitle(QStringLiteral("Raíz"));
        navigator->setRoot(root);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void closeWindow()
    {
        if (!window)
            return;
        // Pages and layers first: the navigator follows their destruction while it is whole.
        for (Page *p : navigator->pages())
            delete p;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *layer : navigator->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete layer;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        navigator = nullptr;
        root = nullptr;
    }

    // Makes `page` the window's only screen and returns it.
    template<typename P>
    P *show(P *page)
    {
        if (!window)
            openWindow();
        navigator->setRoot(page);
        root = page;
        return page;
    }

    // Lets queued answers and deferred deletions through.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Clicks as a user would: on a button that is laid out on screen.
    static void click(QAbstractButton *button)
    {
        ASSERT_NE(button, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static KitDialog *waitForDialog(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        waitUntil([] { return DialogHost::current() != nullptr; }, limit);
        return DialogHost::current();
    }

    std::shared_ptr<ScriptedShell> shell = std::make_shared<ScriptedShell>();
    AppServices services{.store = {}, .shell = shell};
    std::unique_ptr<ScopedAppRoot> appRoot;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    Page *root = nullptr;
};

} // namespace zendrel::test
