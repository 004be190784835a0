#pragma once

#include "core/auth/auth_service.h"
#include "core/services/app_services.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace zendrel {

class SessionStore;
class Shell;

// Where the backend is: the build's configuration in the application, the local stack in tests.
struct BackendSettings {
    QString url;
    QString publishableKey;
    QString extraCaFile;
    // Null: the operating system's credential store.
    std::shared_ptr<SessionStore> sessionStore;
    // What a crew's login name is completed with to make its account's address.
    QString loginEmailDomain;
    AuthLimits authLimits = {};
};

// The build's backend, or nothing in local mode (no usable configuration).
std::optional<BackendSettings> backendOfThisBuild();

// The composition root: every application service, built once at start-up. Without a backend
// no backend service exists.
std::unique_ptr<AppServices> buildAppServices(std::shared_ptr<Shell> shell, std::optional<BackendSettings> backend);

// Start-up step for a backend: restores the backend client's session before the first screen.
// Completes at once without a backend; never fails (the client logs what went wrong).
QCoro::Task<> initialiseBackend(AppServices &services);

} // namespace zendrel
