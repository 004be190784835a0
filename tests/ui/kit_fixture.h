#pragma once

#include "core/theme/app_theme.h"
#include "support/test_env.h"
#include "ui/app_style.h"
#include "ui/navigator.h"
#include "ui/page.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace zendrel::test {

// A themed window with a navigator and a root page, shown offscreen: what a screen lives in.
class KitWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStyle::declareLocale();
        AppStyle::apply(AppTheme::light());
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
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

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lets queued answers and deferred deletions through.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    Page *root = nullptr;
};

// Holds the outcome of a task started without waiting, so a test can drive the screen meanwhile.
template<typename T>
struct Outcome {
    std::optional<T> value;
    bool done = false;
};

template<typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

template<typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto out = std::make_shared<Outcome<T>>();
    collect(std::move(task), out);
    return out;
}

inline QCoro::Task<> collectVoid(QCoro::Task<> task, std::shared_ptr<Outcome<bool>> out)
{
    co_await std::move(task);
    out->value = true;
    out->done = true;
}

inline std::shared_ptr<Outcome<bool>> startVoid(QCoro::Task<> task)
{
    auto out = std::make_shared<Outcome<bool>>();
    collectVoid(std::move(task), out);
    return out;
}

} // namespace zendrel::test
