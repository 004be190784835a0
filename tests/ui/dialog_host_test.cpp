/*
 * Exercises DialogHost's confirm, message, text input and general open calls. It checks the texts
 * and buttons shown, how each way of closing maps to a result, and the stack of open dialogs. Each
 * test starts the call with start(), takes the top dialog from DialogHost::current(), acts on it
 * through press() or QTest clicks and keys, then waits for the result to finish. press() returns
 * false for a button text that is absent, as checked here. Results differ by call: a bool for
 * confirm, the pressed button's index for open with -1 when dismissed, and an optional string for
 * text input.
 */
#include "support/screen_fixture.h"

#include "ui/dialog_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace zendrel;
using namespace zendrel::test;

namespace {

class DialogHostTest : public ScreenTest {
protected:
    // Reports a failed expectation instead of aborting, so callers can still ASSERT on the
    // returned pointer, which is nullptr when no dialog is open.
    KitDialog *openDialog()
    {
        KitDialog *d = DialogHost::current();
        EXPECT_NE(d, nullptr) << "no dialog open";
        return d;
    }
};

// The four ways a confirm dialog is closed here; only Confirm gives true.
enum class Answer { Confirm, Cancel, Escape, ClickOutside };

struct ConfirmCase {
    const char *name;
    Answer answer;
    bool expected;
};

// Cases print by name in test listings.
void PrintTo(const ConfirmCase &c, std::ostream *os) { *os << c.name; }

class ConfirmTest : public DialogHostTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmTest, OnlyTheConfirmingButtonAnswersYes)
{
    const auto c = GetParam();
    ConfirmOptions o;
    o.title = QStringLiteral("¿Borrar este parte?");
    o.text = QStringLiteral("Dejará de aparecer en los listados.");
    // Only confirmText is set, and the test expects the host to add Cancelar before it.
    o.confirmText = QStringLiteral("Borrar parte");
    auto result = start(DialogHost::confirm(root, o));

    KitDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->title(), QStringLiteral("¿Borrar este parte?"));
    EXPECT_EQ(d->text(), QStringLiteral("Dejará de aparecer en los listados."));
    EXPECT_EQ(d->buttonTexts(), (QStringList{QStringLiteral("Cancelar"), QStringLiteral("Borrar parte")}));
    switch (c.answer) {
    case Answer::Confirm:
        QTest::mouseClick(d->button(QStringLiteral("Borrar parte")), Qt::LeftButton);
        break;
    case Answer::Cancel:
        QTest::mouseClick(d->button(QStringLiteral("Cancelar")), Qt::LeftButton);
        break;
    case Answer::Escape:
        // Escape is sent to whichever widget holds focus, falling back to the dialog itself.
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
        break;
    case Answer::ClickOutside:
        // The click lands at (5, 5) in the dialog's own coordinates, a spot the test treats as
        // outside the content.
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
        break;
    }
    ASSERT_TRUE(waitUntil([&] { return result->finished; }));
    EXPECT_EQ(*result->value, c.expected);
    // settle() lets the close complete, so current() no longer returns the closed dialog.
    settle();
    EXPECT_EQ(DialogHost::current(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConfirmTest,
                         ::testing::Values(ConfirmCase{"confirm", Answer::Confirm, true},
                                           ConfirmCase{"cancel", Answer::Cancel, false},
                                           ConfirmCase{"escape", Answer::Escape, false},
                                           ConfirmCase{"click_outside", Answer::ClickOutside, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DialogHostTest, ANonDismissibleDialogIgnoresEscapeAndClicksOutside)
{
    DialogOptions o;
    o.title = QStringLiteral("Parte guardado");
    o.text = QStringLiteral("El parte está guardado en el Samsung y se sincronizará cuando vuelva la conexión.");
    o.icon = DialogIcon{IconName::CheckCircle, AppTheme::light().success};
    // With dismissible false, Escape and an outside click do nothing; the check follows settle()
    // so that any pending close would already have run.
    o.dismissible = false;
    o.buttons = {DialogButton{.text = QStringLiteral("Crear nuevo parte"), .style = ButtonStyle::Filled},
                 DialogButton{.text = QStringLiteral("Cerrar")}};
    auto result = start(DialogHost::open(root, o));
    KitDialog *d = openDialog();
    ASSERT_NE(d, nullptr);

    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_FALSE(result->finished);
    EXPECT_EQ(DialogHost::current(), d);

    EXPECT_TRUE(d->press(QStringLiteral("Cerrar")));
    ASSERT_TRUE(waitUntil([&] { return result->finished; }));
    // open() yields the index of the pressed button, and Cerrar is the second, so 1.
    EXPECT_EQ(*result->value, 1);
}

TEST_F(DialogHostTest, MessageWaitsForItsButton)
{
    // message shows a single Aceptar button, and its result only marks completion.
    auto done = start(DialogHost::message(root, QStringLiteral("Parte incompleto"), QStringLiteral("Revisa:\n\nDP\nProyecto")));
    KitDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->text(), QStringLiteral("Revisa:\n\nDP\nProyecto"));
    EXPECT_EQ(d->buttonTexts(), QStringList{QStringLiteral("Aceptar")});
    settle();
    EXPECT_FALSE(done->finished);
    EXPECT_FALSE(d->press(QStringLiteral("Cancelar"))) << "there is no such button";
    EXPECT_TRUE(d->press(QStringLiteral("Aceptar")));
    EXPECT_TRUE(waitUntil([&] { return done->finished; }));
}

TEST_F(DialogHostTest, TextInputGivesTheTypedTextOrNothing)
{
    TextInputOptions o;
    o.title = QStringLiteral("Motivo de la corrección");
    o.hint = QStringLiteral("Explica exactamente qué debe corregir el jefe de grupo");
    // A minimum of 3 lines gives a QPlainTextEdit named dialogInput; without it, as in the next
    // test, the field is a QLineEdit.
    o.minLines = 3;
    o.maxLines = 6;
    o.confirmText = QStringLiteral("Devolver");
    // requireText keeps the dialog open on a text made only of blanks. The accepted text comes
    // back trimmed: "  Falta la foto del cruce \n" returns without the outer spaces and newline.
    o.requireText = true;

    auto typed = start(DialogHost::textInput(root, o));
    KitDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    auto *field = d->content()->findChild<QPlainTextEdit *>(QStringLiteral("dialogInput"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasFocus()) << "the field takes the focus at once";

    field->setPlainText(QStringLiteral("   \n  "));
    d->press(QStringLiteral("Devolver"));
    settle();
    EXPECT_FALSE(typed->finished) << "a text of blanks keeps the dialog open";

    field->setPlainText(QStringLiteral("  Falta la foto del cruce \n"));
    d->press(QStringLiteral("Devolver"));
    ASSERT_TRUE(waitUntil([&] { return typed->finished; }));
    EXPECT_EQ(*typed->value, std::optional<QString>(QStringLiteral("Falta la foto del cruce")));

    // A second dialog from the same options, where Cancelar discards the typed text and gives
    // nullopt.
    auto cancelled = start(DialogHost::textInput(root, o));
    d = openDialog();
    ASSERT_NE(d, nullptr);
    d->content()->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("algo"));
    d->press(QStringLiteral("Cancelar"));
    ASSERT_TRUE(waitUntil([&] { return cancelled->finished; }));
    EXPECT_EQ(*cancelled->value, std::nullopt);
}

TEST_F(DialogHostTest, EnterInAOneLineFieldConfirms)
{
    TextInputOptions o;
    o.title = QStringLiteral("Nombre");
    auto typed = start(DialogHost::textInput(root, o));
    KitDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    auto *field = d->content()->findChild<QLineEdit *>(QStringLiteral("dialogInput"));
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("GRUPO-03"));
    // Return in a one-line field acts as the confirm button.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return typed->finished; }));
    EXPECT_EQ(*typed->value, std::optional<QString>(QStringLiteral("GRUPO-03")));
}

TEST_F(DialogHostTest, AButtonThatDoesNotCloseRunsItsActionAndStaysOpen)
{
    int copies = 0;
    auto *password = new QLabel(QStringLiteral("x7Kp2mQ9"));
    DialogOptions o;
    o.title = QStringLiteral("Contraseña temporal creada");
    // The label is handed over as the dialog's content, and the test checks that the same pointer
    // is placed.
    o.content = password;
    o.dismissible = false;
    // closes false makes Copiar run its onPressed and leave the dialog open. The filled button is
    // still index 1, and pressing it does not run Copiar's action again.
    o.buttons = {DialogButton{.text = QStringLiteral("Copiar"), .icon = IconName::Copy, .onPressed = [&] { ++copies; }, .closes = false},
                 DialogButton{.text = QStringLiteral("He apuntado la clave"), .style = ButtonStyle::Filled}};
    auto result = start(DialogHost::open(root, o));
    KitDialog *d = openDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->content(), password);

    d->press(QStringLiteral("Copiar"));
    d->press(QStringLiteral("Copiar"));
    settle();
    EXPECT_EQ(copies, 2);
    EXPECT_FALSE(result->finished);

    d->press(QStringLiteral("He apuntado la clave"));
    ASSERT_TRUE(waitUntil([&] { return result->finished; }));
    EXPECT_EQ(*result->value, 1);
    EXPECT_EQ(copies, 2);
}

TEST_F(DialogHostTest, ADialogWhosePageIsDestroyedCompletesAsDismissed)
{
    auto *page = new Page;
    navigator->push(page);
    auto result = start(DialogHost::open(page, DialogOptions{.title = QStringLiteral("¿Seguro?"),
                                                             .buttons = {DialogButton{.text = QStringLiteral("Sí")}},
                                                             .dismissible = false}));
    ASSERT_NE(openDialog(), nullptr);
    // Deleting the page the dialog was opened on finishes it with -1, the dismissed value, even
    // though dismissible is false.
    delete page;
    ASSERT_TRUE(waitUntil([&] { return result->finished; }));
    EXPECT_EQ(*result->value, -1);
}

TEST_F(DialogHostTest, TwoDialogsStackAndTheTopOneIsCurrent)
{
    // Both confirms are started before either is answered, so the second opens on top of the
    // first.
    auto first = start(DialogHost::confirm(root, QStringLiteral("Primero"), QString(), QStringLiteral("Sí")));
    auto second = start(DialogHost::confirm(root, QStringLiteral("Segundo"), QString(), QStringLiteral("Sí")));
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(DialogHost::current()->title(), QStringLiteral("Segundo"));
    EXPECT_EQ(DialogHost::openDialogs().size(), 2);
    DialogHost::current()->press(QStringLiteral("Sí"));
    ASSERT_TRUE(waitUntil([&] { return second->finished; }));
    EXPECT_EQ(DialogHost::current()->title(), QStringLiteral("Primero"));
    DialogHost::current()->press(QStringLiteral("Cancelar"));
    ASSERT_TRUE(waitUntil([&] { return first->finished; }));
    // The second was confirmed and the first cancelled, so the values are true and false.
    EXPECT_TRUE(*second->value);
    EXPECT_FALSE(*first->value);
}

} // namespace
