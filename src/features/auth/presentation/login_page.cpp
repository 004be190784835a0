/*
 * Builds the sign-in form and sends the credentials to the AuthService as a coroutine. The
 * constructor lays out a heading, the login and password fields, a hidden error label, the ENTRAR
 * button and a help caption. Enter and the click start submit() detached, with failures recorded
 * in the ui area. submit() checks that both fields hold text, awaits signIn, and turns a failure
 * into one of two messages through signInFailureText. showState() copies m_errorText and
 * m_submitting onto the label and the button. A successful sign-in only clears the busy state
 * here.
 */
#include "features/auth/presentation/login_page.h"

#include "common/errors.h"
#include "common/failures.h"
#include "common/timeout.h"
#include "core/auth/auth_service.h"
#include "core/services/app_services.h"
#include "core/theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/text_field.h"
#include "ui/typography.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zendrel {

namespace {

// Wrong credentials come back from the Auth service as a refusal; a server that is down answers
// with a 5xx, which is a connection problem to the crew, not a wrong password.
QString signInFailureText(std::exception_ptr error)
{
    // Network failures, timeouts, any exception that is not an AuthError, and every AuthError with
    // status 500 or above get this text. For example, status 503 gives this message, while 400
    // gives the wrong-credentials one.
    const QString connection = QStringLiteral("No se pudo conectar. Comprueba Internet e inténtalo otra vez.");
    try {
        std::rethrow_exception(error);
    } catch (const AuthError &e) {
        return e.status() >= 500 ? connection : QStringLiteral("Usuario o contraseña incorrectos.");
    } catch (...) {
        return connection;
    }
}

} // namespace

LoginPage::LoginPage(AppServices &services, QWidget *parent)
    : CenteredPage(Backdrop::Brand, parent), m_auth(services.auth)
{
    setObjectName(QStringLiteral("loginPage"));
    const auto &t = AppTheme::light();
    QVBoxLayout *column = contentLayout();

    addHeading(IconName::Helmet, t.primary, QStringLiteral("ZENDREL"), QStringLiteral("Acceso de cuadrillas y oficina"));
    column->addSpacing(8);

    m_login = new TextField(QStringLiteral("Número de grupo o correo"), QStringLiteral("login"), IconName::Badge);
    m_login->setHint(QStringLiteral("Ejemplo: GRUPO-02"));
    // Stops the input method from capitalising the first letter or replacing the code with
    // suggestions.
    m_login->edit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    column->addWidget(m_login);

    m_password = new TextField(QStringLiteral("Contraseña"), QStringLiteral("password"), IconName::Lock);
    m_password->setSecret(true);
    column->addWidget(m_password);

    m_error = Typography::label(QString(), TextRole::Label, nullptr, t.error);
    m_error->setObjectName(QStringLiteral("loginError"));
    // Uses the Strong role's size, weight and spacing and keeps the rest of the label's font.
    m_error->setFont(AppTheme::font(TextRole::Strong, m_error->font()));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    m_button = Buttons::create(QStringLiteral("ENTRAR"), ButtonStyle::Filled, IconName::Login);
    m_button->setObjectName(QStringLiteral("signIn"));
    m_button->setMinimumHeight(48);
    column->addWidget(m_button);

    auto *help = Typography::label(QStringLiteral("Si no tienes acceso, habla con administración."), TextRole::Caption,
                                   nullptr, t.onSurfaceVariant);
    help->setAlignment(Qt::AlignCenter);
    help->setWordWrap(true);
    column->addWidget(help);

    const auto start = [this] { startDetached(submit(), recordIn(area::ui)); };
    connect(m_login->edit(), &QLineEdit::returnPressed, this, [this] { m_password->edit()->setFocus(); });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, start);
    connect(m_button, &QPushButton::clicked, this, start);
    setFocusProxy(m_login->edit());
}

QString LoginPage::errorText() const { return m_errorText; }

void LoginPage::showState()
{
    m_error->setText(m_errorText);
    m_error->setVisible(!m_errorText.isEmpty());
    // While busy the button reads "ENTRANDO…" instead of "ENTRAR".
    Buttons::setBusy(m_button, m_submitting, QStringLiteral("ENTRANDO…"));
}

QCoro::Task<> LoginPage::submit()
{
    // Enter in the field while a sign-in runs must not start a second one.
    if (m_submitting)
        co_return;
    const QString login = m_login->text();
    const QString password = m_password->text();
    // Only the login is trimmed. A login of spaces counts as empty, while a password of spaces
    // passes and is sent as typed.
    if (login.trimmed().isEmpty() || password.isEmpty()) {
        m_errorText = QStringLiteral("Escribe el número de grupo y la contraseña.");
        showState();
        co_return;
    }
    m_submitting = true;
    m_errorText.clear();
    showState();

    // Copied before the await, so the request needs nothing from the page if the page is destroyed
    // meanwhile.
    PageGuard guard = this->guard();
    const std::shared_ptr<AuthService> auth = m_auth;
    std::exception_ptr failure;
    try {
        co_await auth->signIn(login, password);
    } catch (...) {
        failure = std::current_exception();
    }
    // If the page went away during signIn, no field or widget of it is touched.
    if (!guard)
        co_return;
    // On success the cleared message stays empty and the label stays hidden.
    if (failure)
        m_errorText = signInFailureText(failure);
    m_submitting = false;
    showState();
}

} // namespace zendrel
