/*
 * Decides which root page the navigator shows, based on configuration, session state and the
 * signed-in user's profile. Every authentication state change calls rebuild. rebuild picks one of
 * six views and passes a page-making function to show, which creates a new page only when the
 * view, identity or profile differs from what is on screen. The profile is loaded by a detached
 * coroutine held in a shared ProfileRequest. When it finishes, it calls rebuild again only if that
 * request is still current. Retry buttons and the password-change callback force a new request for
 * the same user.
 */
#include "app/auth_gate.h"

#include "common/errors.h"
#include "common/failures.h"
#include "common/timeout.h"
#include "core/auth/auth_service.h"
#include "core/config/app_info.h"
#include "core/services/app_services.h"
#include "core/theme/app_theme.h"
#include "features/auth/presentation/change_password_page.h"
#include "features/auth/presentation/login_page.h"
#include "features/reports/presentation/full_report_page.h"
#include "platform/supabase/supabase_client.h"
#include "ui/buttons.h"
#include "ui/centered_page.h"
#include "ui/navigator.h"
#include "ui/progress_spinner.h"
#include "ui/typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zendrel {

namespace {

QLabel *centredLabel(const QString &text, TextRole role, const QColor &color, const QString &name = {})
{
    QLabel *label = Typography::label(text, role, nullptr, color);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setObjectName(name);
    return label;
}

} // namespace

AuthGate::AuthGate(AppServices &services, Navigator *navigator, bool configured)
    : QObject(navigator), m_services(services), m_navigator(navigator),
      m_configured(configured && services.backend && services.auth)
{
}

void AuthGate::start()
{
    if (m_configured) {
        // Each state change reruns rebuild, which reads the client's current session instead of
        // the event's.
        connect(&m_services.backend->auth(), &SupabaseAuth::authStateChanged, this, [this] { rebuild(); });
    }
    rebuild();
}

void AuthGate::rebuild()
{
    if (!m_configured) {
        show(View::MissingConfiguration, nullptr, std::nullopt, [] {
            auto *page = new CenteredPage(CenteredPage::Backdrop::Window);
            page->contentLayout()->addWidget(centredLabel(QStringLiteral("Falta la configuración de Supabase en esta compilación."),
                                                          TextRole::Headline, AppTheme::light().onSurface));
            return page;
        });
        return;
    }
    // Authentication events carry no session of their own: the client's is the latest.
    const std::optional<Session> &session = m_services.backend->auth().session();
    if (!session) {
        // Dropping the request on sign-out makes a later sign-in by the same user start a fresh
        // profile load.
        m_request.reset();
        m_profileUserId.clear();
        show(View::SignedOut, nullptr, std::nullopt, [this] { return new LoginPage(m_services); });
        return;
    }
    // This returns the existing request while it still belongs to this user, so repeated rebuilds
    // do not start duplicate loads.
    const std::shared_ptr<ProfileRequest> request = _profileFor(session->userId());
    // The loading view has a null identity, so rebuilds while loading keep the same page.
    if (!request->finished) {
        show(View::LoadingProfile, nullptr, std::nullopt, [] {
            const auto &t = AppTheme::light();
            auto *page = new CenteredPage(CenteredPage::Backdrop::Window);
            page->setObjectName(QStringLiteral("accessWaiting"));
            auto *spinner = new ProgressSpinner(40);
            page->contentLayout()->addWidget(spinner, 0, Qt::AlignHCenter);
            QLabel *checking = centredLabel(QStringLiteral("Comprobando acceso…"), TextRole::Title, t.onSurface);
            page->contentLayout()->addWidget(checking);
            page->contentLayout()->addWidget(
                centredLabel(QStringLiteral("Versión %1").arg(AppInfo::version()), TextRole::Caption, t.onSurfaceVariant));
            return page;
        });
        return;
    }
    if (request->error || !request->profile) {
        const std::exception_ptr error = request->error;
        // The request pointer is the identity. A retry creates a new request, so a second failure
        // builds a fresh error page even though the view is the same.
        show(View::ProfileError, request.get(), std::nullopt, [this, error] { return makeProfileError(error); });
        return;
    }
    const AccessProfile profile = *request->profile;
    if (profile.mustChangePassword()) {
        const QString userId = profile.userId();
        show(View::PasswordChange, request.get(), std::nullopt, [this, userId] {
            // Through a QPointer, a password change completed after the gate is gone does nothing.
            QPointer<AuthGate> gate(this);
            return new ChangePasswordPage(m_services, [gate, userId] {
                if (gate)
                    gate->_retryProfile(userId);
            });
        });
        return;
    }
    // The inside view is keyed by profile. A rebuild with an unchanged profile keeps the page, and
    // a changed one replaces it.
    show(View::Inside, nullptr, profile, [this, profile] { return new FullReportPage(m_services, profile); });
}

std::shared_ptr<AuthGate::ProfileRequest> AuthGate::_profileFor(const QString &userId, bool force)
{
    // Reuses the current request unless a retry forces a new one or a different user has signed
    // in.
    if (!force && m_request && m_profileUserId == userId)
        return m_request;
    m_profileUserId = userId;
    auto request = std::make_shared<ProfileRequest>();
    m_request = request;
    const std::shared_ptr<AuthService> auth = m_services.auth;
    QPointer<AuthGate> gate(this);
    // Exceptions that escape the coroutine are recorded under the app area. Errors from the load
    // itself are stored on the request instead.
    startDetached(
        [](std::shared_ptr<AuthService> auth, std::shared_ptr<ProfileRequest> request,
           QPointer<AuthGate> gate) -> QCoro::Task<> {
            try {
                // The load has its own limit; this one holds even when the load never reports.
                request->profile = co_await withTimeout(auth->loadCurrentProfile(), auth->limits().gate,
                                                        QStringLiteral("Tiempo de espera agotado al comprobar el acceso."));
            } catch (...) {
                request->error = std::current_exception();
            }
            // finished is set before rebuild runs, so rebuild moves past the loading view.
            request->finished = true;
            // A request replaced by a retry, a sign-out or another user shows nothing.
            if (gate && gate->m_request == request)
                gate->rebuild();
        }(auth, request, gate),
        recordIn(area::app));
    return request;
}

void AuthGate::_retryProfile(const QString &userId)
{
    // The forced request usually has not finished yet, so this rebuild shows the loading page
    // until the coroutine calls rebuild again.
    _profileFor(userId, true);
    rebuild();
}

void AuthGate::show(View view, const void *identity, const std::optional<AccessProfile> &profile,
                    const std::function<Page *()> &make)
{
    // Returns without creating anything when the same view, identity and profile are already
    // shown, so make is not called.
    if (m_page && m_view == view && m_shownIdentity == identity && m_shownProfile == profile)
        return;
    if (!m_navigator)
        return;
    m_view = view;
    m_shownIdentity = identity;
    m_shownProfile = profile;
    // The navigator receives the new page as its root. The gate keeps only a pointer to it.
    m_page = make();
    m_navigator->setRoot(m_page);
}

Page *AuthGate::makeProfileError(std::exception_ptr error)
{
    const auto &t = AppTheme::light();
    auto *page = new CenteredPage(CenteredPage::Backdrop::Window);
    page->setObjectName(QStringLiteral("accessError"));
    QVBoxLayout *column = page->contentLayout();
    page->addHeading(IconName::PersonLock, t.error, QStringLiteral("No se pudo completar el acceso."),
                     QStringLiteral("Comprueba Internet y vuelve a intentarlo. Si continúa, envía una captura de este "
                                    "mensaje a administración."));
    if (error) {
        column->addWidget(centredLabel(errorText(error), TextRole::Caption, t.onSurfaceVariant,
                                       QStringLiteral("accessErrorDetail")));
    }
    column->addSpacing(8);
    QPushButton *retry = Buttons::create(QStringLiteral("REINTENTAR"), ButtonStyle::Filled, IconName::Sync);
    retry->setObjectName(QStringLiteral("retryProfile"));
    QPushButton *signOut = Buttons::create(QStringLiteral("Cerrar sesión"), ButtonStyle::Outlined);
    signOut->setObjectName(QStringLiteral("signOut"));
    column->addWidget(retry);
    column->addWidget(signOut);

    // The retry is tied to the user whose load failed, captured when the page was built.
    const QString userId = m_profileUserId;
    connect(retry, &QPushButton::clicked, this, [this, userId] { _retryProfile(userId); });
    const std::shared_ptr<AuthService> auth = m_services.auth;
    connect(signOut, &QPushButton::clicked, this, [auth] { startDetached(auth->signOut(), recordIn(area::app)); });
    return page;
}

} // namespace zendrel
