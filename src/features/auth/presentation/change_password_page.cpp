/*
 * Shows the first-login form for choosing a new password and runs the change as a coroutine. The
 * constructor lays out a heading, two TextFields, a hidden error label and the save button. Enter
 * in the first field moves focus to the second; Enter there or a click starts save() detached.
 * save() checks the input locally, then updates the password, calls complete_first_login and
 * refreshes the session, in that order. showState() mirrors m_errorText and m_saving onto the
 * label and the button. The changed callback runs only after all three steps succeed.
 */
#include "features/auth/presentation/change_password_page.h"

#include "common/errors.h"
#include "common/failures.h"
#include "common/timeout.h"
#include "core/services/app_services.h"
#include "core/theme/app_theme.h"
#include "platform/supabase/supabase_client.h"
#include "ui/buttons.h"
#include "ui/text_field.h"
#include "ui/typography.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zendrel {

ChangePasswordPage::ChangePasswordPage(AppServices &services, std::function<void()> changed, QWidget *parent)
    : CenteredPage(Backdrop::Brand, parent), m_client(services.backend), m_changed(std::move(changed))
{
    setObjectName(QStringLiteral("changePasswordPage"));
    const auto &t = AppTheme::light();
    QVBoxLayout *column = contentLayout();

    addHeading(IconName::Key, t.primary, QStringLiteral("Crea tu contraseña personal"),
               QStringLiteral("Por seguridad, la contraseña entregada por la oficina solo sirve para el primer acceso."));
    column->addSpacing(8);

    m_password = new TextField(QStringLiteral("Nueva contraseña"), QStringLiteral("newPassword"), IconName::Lock);
    m_password->setSecret(false);
    column->addWidget(m_password);
    m_repeat = new TextField(QStringLiteral("Repetir contraseña"), QStringLiteral("repeatPassword"), IconName::Lock);
    m_repeat->setSecret(false);
    column->addWidget(m_repeat);

    m_error = Typography::label(QString(), TextRole::Label, nullptr, t.error);
    m_error->setObjectName(QStringLiteral("passwordError"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    m_button = Buttons::create(QStringLiteral("GUARDAR Y ENTRAR"), ButtonStyle::Filled);
    m_button->setObjectName(QStringLiteral("savePassword"));
    m_button->setMinimumHeight(48);
    column->addWidget(m_button);

    // Started detached so the slot returns at once; whatever escapes save() is handed to
    // recordIn(area::ui).
    const auto start = [this] { startDetached(save(), recordIn(area::ui)); };
    connect(m_password->edit(), &QLineEdit::returnPressed, this, [this] { m_repeat->edit()->setFocus(); });
    connect(m_repeat->edit(), &QLineEdit::returnPressed, this, start);
    connect(m_button, &QPushButton::clicked, this, start);
    setFocusProxy(m_password->edit());
}

void ChangePasswordPage::showState()
{
    m_error->setText(m_errorText);
    m_error->setVisible(!m_errorText.isEmpty());
    Buttons::setBusy(m_button, m_saving);
}

QCoro::Task<> ChangePasswordPage::save()
{
    // A second Enter or click while a save is in flight returns without sending another request.
    if (m_saving)
        co_return;
    const QString password = m_password->text();
    // Counted as typed: blanks are characters of the password too.
    if (password.size() < 10 || password != m_repeat->text()) {
        m_errorText = QStringLiteral("Usa al menos 10 caracteres y escribe la misma contraseña dos veces.");
        showState();
        co_return;
    }
    m_saving = true;
    m_errorText.clear();
    showState();

    // The guard, client and callback are copied before the first suspension, because the page may
    // be destroyed while a request is awaited; after that point only the copies are used.
    PageGuard guard = this->guard();
    const std::shared_ptr<SupabaseClient> client = m_client;
    const std::function<void()> changed = m_changed;
    bool done = false;
    QString failure;
    try {
        // A step that fails leaves the earlier ones done: a password already set stays in force.
        try {
            co_await client->auth().updatePassword(password);
        } catch (const AuthError &e) {
            // A try after a later step failed: the account already has this password, which is
            // what this step is for; refusing it would leave the user stuck on this screen.
            if (e.code() != QStringLiteral("same_password"))
                throw;
        }
        // Reached only when the password is set, either just now or already by an earlier try.
        co_await client->rpc(QStringLiteral("complete_first_login"));
        co_await client->auth().refreshSession();
        done = true;
    } catch (...) {
        // errorText turns any exception into the text placed after the colon in the message below.
        failure = zendrel::errorText(std::current_exception());
    }
    // Page fields and widgets are touched only while the guard reports the page alive; otherwise
    // the outcome is dropped.
    if (guard) {
        if (!done)
            m_errorText = QStringLiteral("No se pudo cambiar la contraseña: %1").arg(failure);
        m_saving = false;
        showState();
    }
    // Runs after the busy state is cleared and through the copied callback, so it still runs when
    // the page is gone.
    if (done && changed)
        changed();
}

} // namespace zendrel
