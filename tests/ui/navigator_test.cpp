/*
 * Tests the page stack: push and pop with the back button, a root page that cannot be popped, and
 * awaiting a pushed page. It also covers how a PageGuard reports whether its page is still shown
 * after a wait, and how dialogs behave when pages are pushed or popped around them. Asynchronous
 * work is begun with start and polled with waitUntil, and settle runs the event loop so deferred
 * deletions and layout take place.
 */
#include "support/screen_fixture.h"

#include "ui/app_bar.h"
#include "ui/dialog_host.h"
#include "common/result_slot.h"

#include <QLineEdit>
#include <QToolButton>

using namespace zendrel;
using namespace zendrel::test;

namespace {

// What a screen does after a wait: check the guard, then draw.
QCoro::Task<> waitThenDraw(Page *page, std::shared_ptr<ResultSlot> trigger, std::shared_ptr<int> outcome)
{
    // The guard is taken before the wait, while the page is on top. It is read again after
    // ResultSlot delivers, to decide whether drawing may go ahead. Outcome 1 means drawn and 0
    // means skipped.
    PageGuard guard(page);
    co_await ResultSlot::wait(trigger);
    *outcome = guard ? 1 : 0;
    if (guard)
        guard.page()->setSubtitle(QStringLiteral("dibujado"));
}

class NavigatorTest : public ScreenTest {};

TEST_F(NavigatorTest, PushCoversThePageAndTheBackButtonPopsIt)
{
    auto *second = new Page;
    second->setTitle(QStringLiteral("Segunda"));
    QPointer<Page> secondAlive(second);
    navigator->push(second);

    EXPECT_EQ(navigator->currentPage(), second);
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_TRUE(second->isVisible());
    // Only the top page is visible and the page below is hidden. The back button shows only on
    // pages above the root.
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(second->appBar()->isBackVisible());
    EXPECT_FALSE(root->appBar()->isBackVisible());

    QTest::mouseClick(second->appBar()->backButton(), Qt::LeftButton);
    EXPECT_EQ(navigator->currentPage(), root);
    EXPECT_TRUE(root->isVisible());
    // Right after the pop the page is no longer shown but still exists. It is deleted on a later
    // turn of the event loop, which settle runs.
    EXPECT_FALSE(second->isShown());
    settle();
    EXPECT_TRUE(secondAlive.isNull()) << "a popped page is deleted";
}

TEST_F(NavigatorTest, TheRootPageStays)
{
    // pop refuses at depth 1 and returns false.
    EXPECT_FALSE(navigator->pop());
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_TRUE(root->isShown());
}

TEST_F(NavigatorTest, PushAndWaitCompletesWhenThePageIsPopped)
{
    auto *second = new Page;
    auto done = start(navigator->pushAndWait(second));
    settle();
    // The awaited push stays unfinished while the page is still on the stack.
    EXPECT_FALSE(done->finished);
    navigator->pop();
    EXPECT_TRUE(waitUntil([&] { return done->finished; }));
}

enum class Fate { StaysOnTop, CoveredByAnother, Popped, Replaced, Destroyed };

const char *nameOf(Fate fate)
{
    switch (fate) {
    case Fate::StaysOnTop: return "stays_on_top";
    case Fate::CoveredByAnother: return "covered_by_another";
    case Fate::Popped: return "popped";
    case Fate::Replaced: return "replaced";
    case Fate::Destroyed: return "destroyed";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

struct FateCase {
    Fate fate;
    bool shownAfter;
};

// Cases print by name in test listings.
void PrintTo(const FateCase &c, std::ostream *os) { *os << nameOf(c.fate); }

class PageGuardTest : public ScreenTest, public ::testing::WithParamInterface<FateCase> {};

TEST_P(PageGuardTest, TellsWhetherThePageIsStillShownAfterAWait)
{
    const auto [fate, shownAfter] = GetParam();
    auto *page = new Page;
    navigator->push(page);
    auto trigger = ResultSlot::create();
    auto outcome = std::make_shared<int>(-1);
    // The coroutine runs up to its co_await here, so the guard is taken while the page is on top.
    // The returned task is not kept.
    waitThenDraw(page, trigger, outcome);

    // A page covered by another still counts as shown, since it remains on the stack. A page that
    // is popped, replaced by a new root or deleted does not.
    switch (fate) {
    case Fate::StaysOnTop:
        break;
    case Fate::CoveredByAnother:
        navigator->push(new Page);
        break;
    case Fate::Popped:
        navigator->pop();
        break;
    case Fate::Replaced:
        navigator->setRoot(new Page);
        break;
    case Fate::Destroyed:
        delete page;
        break;
    }
    trigger->deliver(true);
    // outcome starts at -1, so the wait ends only once the coroutine has resumed and written 0 or
    // 1.
    ASSERT_TRUE(waitUntil([&] { return *outcome != -1; }));
    EXPECT_EQ(*outcome == 1, shownAfter);
    // settle runs the deletions that the pops and replacements queued, before the next case
    // starts.
    settle();
}

INSTANTIATE_TEST_SUITE_P(Fates, PageGuardTest,
                         ::testing::Values(FateCase{Fate::StaysOnTop, true}, FateCase{Fate::CoveredByAnother, true},
                                           FateCase{Fate::Popped, false}, FateCase{Fate::Replaced, false},
                                           FateCase{Fate::Destroyed, false}),
                         [](const auto &info) { return std::string(nameOf(info.param.fate)); });

TEST_F(NavigatorTest, PoppingAPageClosesTheDialogsOpenedOverIt)
{
    auto *second = new Page;
    navigator->push(second);
    ConfirmOptions o;
    o.title = QStringLiteral("¿Borrar este parte?");
    o.confirmText = QStringLiteral("Borrar parte");
    // The user cannot dismiss this dialog, yet popping its page still closes it.
    o.dismissible = false;
    auto answer = start(DialogHost::confirm(second, o));
    ASSERT_NE(DialogHost::current(), nullptr);

    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return answer->finished; }));
    // The dialog closed by the pop answers false, the same as a refusal.
    EXPECT_FALSE(*answer->value);
    EXPECT_EQ(DialogHost::current(), nullptr);
}

TEST_F(NavigatorTest, APagePushedFromADialogCoversItUntilPopped)
{
    auto answer = start(DialogHost::confirm(root, QStringLiteral("Motivo"), QString(), QStringLiteral("Devolver")));
    KitDialog *dialog = DialogHost::current();
    ASSERT_NE(dialog, nullptr);

    auto *management = new Page;
    navigator->push(management);
    // While a page covers the dialog, it is hidden and DialogHost::current reports none. Popping
    // the page brings it back as current.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(DialogHost::current(), nullptr);
    EXPECT_TRUE(management->isVisible());

    navigator->pop();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(DialogHost::current(), dialog);
    // press returns true when it found and pressed the named button.
    EXPECT_TRUE(dialog->press(QStringLiteral("Devolver")));
    ASSERT_TRUE(waitUntil([&] { return answer->finished; }));
    EXPECT_TRUE(*answer->value);
}

TEST_F(NavigatorTest, KeyboardFocusStaysInsideAnOpenDialog)
{
    auto *field = new QLineEdit;
    root->setBody(field);
    settle(); // widgets added to a shown page appear on the next turn of the event loop
    // The window must be active for setFocus to give the field keyboard focus.
    QApplication::setActiveWindow(window.get());
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);

    auto answer = start(DialogHost::confirm(root, QStringLiteral("¿Seguro?"), QString(), QStringLiteral("Sí")));
    KitDialog *dialog = DialogHost::current();
    ASSERT_NE(dialog, nullptr);
    // Opening the dialog moves focus into it, and five Tabs in a row never carry focus out.
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget())) << "after Tab " << i + 1;
    }
    dialog->press(QStringLiteral("Cancelar"));
    ASSERT_TRUE(waitUntil([&] { return answer->finished; }));
    // After Cancel, focus goes back to the field that held it before the dialog opened.
    EXPECT_EQ(QApplication::focusWidget(), field) << "focus returns where it was";
}

} // namespace
