/*
 * Runs the access gate end to end over the local stack through its screens. Each test starts the
 * gate, fills the page's fields by object name, clicks, and waits until gate->view() reaches a
 * state. Faults added through admin stall, drop or fail requests on backend paths. faultHits
 * counts the requests that reached a fault, which shows whether a request was sent at all. A fault
 * with no count stays until clearFaults, so the tests clear faults before the next step that needs
 * the backend.
 */
#include "access_fixture.h"
#include "features/auth/presentation/change_password_page.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace zendrel;
using namespace zendrel::test;
using namespace std::chrono_literals;
using View = AuthGate::View;

namespace {

class AccessGate : public AccessTest {};

TEST_F(AccessGate, TheSignInScreenSaysWhatWentWrong)
{
    startGate();
    ASSERT_EQ(gate->view(), View::SignedOut);
    auto *page = shown<LoginPage>();
    ASSERT_NE(page, nullptr);
    const TestUser user = admin->makeUser(QStringLiteral("worker"));

    // Blanks never reach the backend.
    const Json counter = admin->addFault({{"path", "/auth/v1/*"}, {"action", "stall"}, {"stall_ms", 0}});
    // A login of only spaces counts as blank, just as an empty password does.
    EXPECT_EQ(signInMessage(QStringLiteral("   "), QStringLiteral("clave")), QStringLiteral("Escribe el número de grupo y la contraseña."));
    EXPECT_EQ(signInMessage(user.email, QString()), QStringLiteral("Escribe el número de grupo y la contraseña."));
    EXPECT_EQ(admin->faultHits(counter), 0);
    admin->clearFaults();

    EXPECT_EQ(signInMessage(user.email, QStringLiteral("no-es-la-clave")), QStringLiteral("Usuario o contraseña incorrectos."));
    const QString connection = QStringLiteral("No se pudo conectar. Comprueba Internet e inténtalo otra vez.");
    // The client tries a dropped request again by itself, so the faults stay until cleared.
    admin->addFault({{"path", "/auth/v1/token*"}, {"action", "drop"}});
    EXPECT_EQ(signInMessage(user.email, user.password), connection);
    admin->clearFaults();
    // A server that is down is not a wrong password.
    admin->addFault({{"path", "/auth/v1/token*"}, {"action", "status"}, {"status", 503}});
    EXPECT_EQ(signInMessage(user.email, user.password), connection);
    admin->clearFaults();
    // After three failures the gate is still signed out and the error label keeps the last
    // message.
    ASSERT_EQ(gate->view(), View::SignedOut);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("loginError"))->text(), connection);

    // The eye shows and hides the password; Enter moves from the login to the password and submits there.
    auto *password = page->findChild<QLineEdit *>(QStringLiteral("password"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Each trigger flips the echo mode between Password and Normal.
    page->findChild<QAction *>(QStringLiteral("passwordFieldEye"))->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    page->findChild<QAction *>(QStringLiteral("passwordFieldEye"))->trigger();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    auto *login = page->findChild<QLineEdit *>(QStringLiteral("login"));
    login->setFocus();
    QTest::keyClick(login, Qt::Key_Return);
    EXPECT_TRUE(password->hasFocus());
    // Enter in the password field submits the real credentials now that the faults are cleared.
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(reaches(View::Inside));
}

TEST_F(AccessGate, TheButtonCannotBePressedTwiceWhileSigningIn)
{
    startGate();
    const TestUser user = admin->makeUser(QStringLiteral("worker"));
    // The 1500 ms stall keeps the first request open while the second click and the Enter key
    // arrive.
    const Json slow = admin->addFault({{"path", "/auth/v1/token*"}, {"action", "stall"}, {"stall_ms", 1500}});
    auto *page = shown<LoginPage>();
    ASSERT_NE(page, nullptr);
    signInThroughTheScreen(user);
    QPushButton *signIn = button("signIn");
    EXPECT_TRUE(page->isSubmitting());
    EXPECT_FALSE(signIn->isEnabled());
    EXPECT_EQ(signIn->text(), QStringLiteral("ENTRANDO…"));
    // Neither this click on the disabled button nor Enter may start another request; a hit count
    // of 1 below confirms that.
    QTest::mouseClick(signIn, Qt::LeftButton);
    QTest::keyClick(page->findChild<QLineEdit *>(QStringLiteral("password")), Qt::Key_Return);
    ASSERT_TRUE(reaches(View::Inside));
    EXPECT_EQ(admin->faultHits(slow), 1) << "one sign-in request";
}

TEST_F(AccessGate, ATokenRefreshInsideNeitherReloadsTheProfileNorLeavesTheEditor)
{
    startGate();
    const QString crew = admin->makeCrew(QStringLiteral("GRUPO-%1").arg(tag()));
    const TestUser user = admin->makeUser(QStringLiteral("worker"), crew);
    signInThroughTheScreen(user);
    ASSERT_TRUE(reaches(View::Inside));
    auto *editor = shown<FullReportPage>();
    ASSERT_NE(editor, nullptr);
    auto *over = new Page;
    navigator->push(over);

    // A 0 ms stall only counts profile reads; a refresh that reloaded the profile would hit it.
    const Json profileReads = admin->addFault({{"path", "/rest/v1/profiles*"}, {"action", "stall"}, {"stall_ms", 0}});
    // The token refresh happens while signed in; the gate must stay Inside, with the editor as
    // root and the pushed page still on top.
    await(services.backend->auth().refreshSession());
    settle();
    EXPECT_EQ(gate->view(), View::Inside);
    EXPECT_EQ(navigator->rootPage(), editor);
    EXPECT_EQ(navigator->currentPage(), over) << "screens over the editor stay";
    EXPECT_EQ(admin->faultHits(profileReads), 0);
}

TEST_F(AccessGate, SigningOutFromTheProfileErrorForgetsTheRequest)
{
    startGate();
    const TestUser first = admin->makeUser(QStringLiteral("worker"));
    const TestUser second = admin->makeUser(QStringLiteral("office"));
    // With no count, this 500 fails every profile read until it is cleared, so the gate stops on
    // ProfileError.
    admin->addFault({{"path", "/rest/v1/profiles*"}, {"action", "status"}, {"status", 500}});
    signInThroughTheScreen(first);
    ASSERT_TRUE(reaches(View::ProfileError));
    EXPECT_EQ(gate->profileUserId(), first.id);
    auto *detail = navigator->rootPage()->findChild<QLabel *>(QStringLiteral("accessErrorDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(detail->text().isEmpty());

    click(button("signOut"));
    ASSERT_TRUE(reaches(View::SignedOut));
    // Signing out drops the first user's pending profile request and ends the backend session. The
    // second sign-in below must then show the second user's profile and office role.
    EXPECT_FALSE(gate->hasProfileRequest());
    EXPECT_FALSE(services.backend->auth().isSignedIn());

    admin->clearFaults();
    signInThroughTheScreen(second);
    ASSERT_TRUE(reaches(View::Inside));
    auto *editor = shown<FullReportPage>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->profile().has_value());
    EXPECT_EQ(editor->profile()->userId(), second.id);
    EXPECT_EQ(editor->profile()->role(), AppRole::office);
}

TEST_F(AccessGate, RetryingLoadsTheProfileAgain)
{
    startGate();
    const TestUser user = admin->makeUser(QStringLiteral("worker"));
    // A count of 1 fails only the first profile read, so the read after retrying succeeds.
    admin->addFault({{"path", "/rest/v1/profiles*"}, {"action", "status"}, {"status", 500}, {"count", 1}});
    signInThroughTheScreen(user);
    ASSERT_TRUE(reaches(View::ProfileError));
    click(button("retryProfile"));
    EXPECT_TRUE(reaches(View::Inside));
}

TEST_F(AccessGate, ALoadThatNeverAnswersEndsOnTheErrorScreenAtTheGatesLimit)
{
    AuthLimits limits = testLimits();
    // The query and load limits are raised above the 5 s stall, so only the gate's 1.5 s limit can
    // end the wait.
    limits.profileQuery = 60s;
    limits.profileLoad = 60s;
    limits.gate = 1500ms;
    startGate(limits);
    const TestUser user = admin->makeUser(QStringLiteral("worker"));
    admin->addFault({{"path", "/rest/v1/profiles*"}, {"action", "stall"}, {"stall_ms", 5000}});
    signInThroughTheScreen(user);
    ASSERT_TRUE(reaches(View::LoadingProfile, 5s));
    auto *waiting = navigator->rootPage();
    QStringList texts;
    for (QLabel *label : waiting->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Comprobando acceso…")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Versión 1.3.5")));

    // 4 s is enough for the gate's 1.5 s limit to run out, and it ends before the 5 s stall would
    // answer.
    ASSERT_TRUE(reaches(View::ProfileError, 4s));
    EXPECT_EQ(navigator->rootPage()->findChild<QLabel *>(QStringLiteral("accessErrorDetail"))->text(),
              QStringLiteral("Tiempo de espera agotado al comprobar el acceso."));
}

TEST_F(AccessGate, TheFirstLoginAsksForAPersonalPasswordWhateverTheRole)
{
    startGate();
    const TestUser user = admin->makeUser(QStringLiteral("administrator"));
    // The flag is set on an administrator to show that no role skips the change.
    await(admin->service().from(QStringLiteral("profiles")).update({{"must_change_password", true}}).eq(QStringLiteral("id"), user.id).execute());
    signInThroughTheScreen(user);
    ASSERT_TRUE(reaches(View::PasswordChange));
    auto *page = shown<ChangePasswordPage>();
    ASSERT_NE(page, nullptr);

    const QString rule = QStringLiteral("Usa al menos 10 caracteres y escribe la misma contraseña dos veces.");
    struct Case {
        const char *password;
        const char *repeat;
    };
    // A nine-character password, ten characters that do not match, and empty fields all fail the
    // same rule on the device, and nothing starts saving.
    for (const Case &c : {Case{"123456789", "123456789"}, Case{"1234567890", "1234567899"}, Case{"", ""}}) {
        fill("newPassword", QString::fromUtf8(c.password));
        fill("repeatPassword", QString::fromUtf8(c.repeat));
        click(button("savePassword"));
        EXPECT_EQ(page->errorText(), rule) << c.password;
        EXPECT_FALSE(page->isSaving());
    }

    // A failed step keeps the user here with the reason; the password set before it stays.
    const QString personal = QStringLiteral("mi clave personal");
    // A count of 1 fails only this save's complete_first_login call, so the second press below
    // goes through.
    admin->addFault({{"path", "/rest/v1/rpc/complete_first_login"}, {"action", "status"}, {"status", 500}, {"count", 1}});
    fill("newPassword", personal);
    fill("repeatPassword", personal);
    click(button("savePassword"));
    ASSERT_TRUE(waitUntil([&] { return !page->isSaving(); }, 15s));
    EXPECT_TRUE(page->errorText().startsWith(QStringLiteral("No se pudo cambiar la contraseña: "))) << page->errorText().toStdString();
    EXPECT_EQ(gate->view(), View::PasswordChange);

    // Pressing again with the same fields finishes the step, and the gate moves Inside.
    click(button("savePassword"));
    ASSERT_TRUE(reaches(View::Inside)) << page->errorText().toStdString();
    const Json row = await(admin->service().from(QStringLiteral("profiles")).select(QStringLiteral("must_change_password"))
                               .eq(QStringLiteral("id"), user.id).single().execute());
    EXPECT_EQ(row.at("must_change_password"), false);
    auto fresh = stack.client();
    // A fresh client shares no session with the app, so signing in proves the server now holds the
    // personal password.
    EXPECT_NO_THROW(await(fresh->auth().signInWithPassword(user.email, personal)));
}

} // namespace
