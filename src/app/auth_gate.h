#pragma once

#include "core/auth/access_roles.h"
#include "ui/page.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zendrel {

class Navigator;
struct AppServices;

// The first screen of a build with a backend. It follows the backend client's authentication
// events and puts the right screen at the root of the window: sign-in without a session, a
// waiting screen while the user's profile loads, the profile error, the first-login password, or
// the report editor with the profile. Screens pushed over the editor stay while the user does not
// change (a token refresh never reloads the profile nor leaves the editor).
class AuthGate : public QObject {
    Q_OBJECT
public:
    enum class View { MissingConfiguration, SignedOut, LoadingProfile, ProfileError, PasswordChange, Inside };
    Q_ENUM(View)

    // `configured` is the build's verdict; without a backend client the configuration is missing too.
    AuthGate(AppServices &services, Navigator *navigator, bool configured);

    // Shows the first screen and follows the client from now on.
    void start();

    View view() const { return m_view; }
    // The screen the gate shows (the navigator's root).
    Page *page() const { return m_page; }
    // The profile request of the current user, if any (forgotten on sign-out).
    bool hasProfileRequest() const { return m_request != nullptr; }
    const QString &profileUserId() const { return m_profileUserId; }

private:
    struct ProfileRequest {
        bool finished = false;
        std::optional<AccessProfile> profile;
        std::exception_ptr error;
    };

    void rebuild();
    std::shared_ptr<ProfileRequest> _profileFor(const QString &userId, bool force = false);
    void _retryProfile(const QString &userId);
    // Puts the screen made by `make` at the root unless the one shown is already for the same
    // view, request and profile.
    void show(View view, const void *identity, const std::optional<AccessProfile> &profile,
              const std::function<Page *()> &make);
    Page *makeProfileError(std::exception_ptr error);

    AppServices &m_services;
    QPointer<Navigator> m_navigator;
    bool m_configured;
    std::shared_ptr<ProfileRequest> m_request;
    QString m_profileUserId;

    View m_view = View::MissingConfiguration;
    QPointer<Page> m_page;
    // What the shown screen was made for (a request, a profile), so that an event that changes
    // nothing keeps it.
    std::optional<AccessProfile> m_shownProfile;
    const void *m_shownIdentity = nullptr;
};

} // namespace zendrel
