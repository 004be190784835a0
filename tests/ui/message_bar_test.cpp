/*
 * Checks the transient message bar: where it appears, how long a message lasts, how a new message
 * replaces the shown one, and that a message shown from a dialog stacks above the navigator.
 * currentText, of and showMessage each locate the bar through a widget they are given.
 * ScopedMessageDuration shortens the timer for the life of one test.
 */
#include "support/screen_fixture.h"

#include "ui/dialog_host.h"
#include "ui/message_bar.h"

#include <QLabel>

using namespace zendrel;
using namespace zendrel::test;

namespace {

class MessageBarTest : public ScreenTest {};

TEST_F(MessageBarTest, AMessageShowsForFourSecondsAtTheBottom)
{
    EXPECT_EQ(MessageBar::currentText(root), QString());
    MessageBar::showMessage(root, QStringLiteral("Borrador guardado en el móvil"));

    EXPECT_EQ(MessageBar::currentText(root), QStringLiteral("Borrador guardado en el móvil"));
    auto *bar = MessageBar::of(root);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(MessageBar::defaultDuration, std::chrono::milliseconds(4000));
    EXPECT_EQ(bar->shownForMs(), 4000);
    // Just after showing, more than 3000 of the 4000 ms remain.
    EXPECT_GT(bar->remainingMs(), 3000);
    const QRect inWindow(bar->mapTo(window.get(), QPoint(0, 0)), bar->size());
    // The bar's rectangle is mapped into window coordinates. Its top lies in the lower half, and
    // its bottom does not pass the window's edge.
    EXPECT_GT(inWindow.top(), window->height() / 2) << "at the bottom of the window";
    EXPECT_LE(inWindow.bottom(), window->height());
}

TEST_F(MessageBarTest, TheMessageIsGoneWhenItsTimeIsUp)
{
    // The same timer with a shorter duration, so the test does not wait four real seconds.
    ScopedMessageDuration shortened(std::chrono::milliseconds(300));
    MessageBar::showMessage(root, QStringLiteral("Parte eliminado correctamente"));
    EXPECT_EQ(MessageBar::currentText(root), QStringLiteral("Parte eliminado correctamente"));
    QTest::qWait(100);
    // At 100 of 300 ms the message is still there.
    EXPECT_EQ(MessageBar::currentText(root), QStringLiteral("Parte eliminado correctamente"));
    EXPECT_TRUE(waitUntil([&] { return MessageBar::currentText(root).isEmpty(); }, std::chrono::seconds(3)));
}

TEST_F(MessageBarTest, ANewMessageReplacesTheShownOneAndStartsItsOwnTime)
{
    ScopedMessageDuration shortened(std::chrono::milliseconds(400));
    MessageBar::showMessage(root, QStringLiteral("Primero"));
    // Timeline: the first message would end at 400 ms. The second arrives at 250 and lasts until
    // 650, so at 500 only the second message's own timer decides.
    QTest::qWait(250);
    MessageBar::showMessage(root, QStringLiteral("Parte devuelto para corregir."));
    EXPECT_EQ(MessageBar::currentText(root), QStringLiteral("Parte devuelto para corregir."));
    QTest::qWait(250);
    EXPECT_EQ(MessageBar::currentText(root), QStringLiteral("Parte devuelto para corregir."))
        << "the first message's time does not cut the second short";
    // Replacement reuses the same bar, so the window never holds two.
    EXPECT_EQ(window->findChildren<MessageBar *>().size(), 1);
}

TEST_F(MessageBarTest, AMessageShownFromADialogAppearsAboveIt)
{
    auto answer = start(DialogHost::confirm(root, QStringLiteral("Contraseña temporal creada"), QString(),
                                            QStringLiteral("He apuntado la clave")));
    KitDialog *dialog = DialogHost::current();
    ASSERT_NE(dialog, nullptr);
    MessageBar::showMessage(dialog, QStringLiteral("Contraseña copiada"));
    // The bar is found through the root page, even though the message came from the dialog.
    auto *bar = MessageBar::of(root);
    ASSERT_NE(bar, nullptr);
    // The bar lets clicks through, so look at the stacking order instead of what is hit.
    EXPECT_TRUE(bar->isVisible());
    // A later child of the window stacks above an earlier sibling, so the bar sits above the
    // navigator.
    EXPECT_GT(window->children().indexOf(bar), window->children().indexOf(navigator));
    dialog->press(QStringLiteral("Cancelar"));
    ASSERT_TRUE(waitUntil([&] { return answer->finished; }));
}

} // namespace
