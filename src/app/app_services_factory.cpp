/*
 * Builds the application's service graph once at start-up from optional backend settings, and
 * restores the backend session before the first screen. backendOfThisBuild turns the build's
 * Supabase configuration into settings, or returns nothing when none is configured.
 * buildAppServices always creates the shell and export services. Only when settings are given does
 * it create one SupabaseClient and hand it to the auth, productivity-rules, update and report-sync
 * services; the sync coordinator also gets the shared store. initialiseBackend is meant to run
 * after building and does nothing when no client exists.
 */
#include "app/app_services_factory.h"

#include "common/failures.h"
#include "core/auth/profile_cache.h"
#include "core/config/supabase_config.h"
#include "core/diagnostics/technical_log_service.h"
#include "core/productivity/supabase_productivity_rules_loader.h"
#include "core/sync/report_sync_coordinator.h"
#include "core/sync/report_sync_service.h"
#include "core/updates/supabase_app_update_service.h"
#include "platform/supabase/supabase_client.h"

namespace zendrel {

std::optional<BackendSettings> backendOfThisBuild()
{
    if (!SupabaseConfig::isConfigured())
        return std::nullopt;
    // A null session store here tells the client to use the operating system's credential store.
    return BackendSettings{SupabaseConfig::url(), SupabaseConfig::publishableKey(), SupabaseConfig::extraCaFile(), nullptr,
                           SupabaseConfig::loginEmailDomain()};
}

std::unique_ptr<AppServices> buildAppServices(std::shared_ptr<Shell> shell, std::optional<BackendSettings> backend)
{
    auto services = std::make_unique<AppServices>();
    services->shell = std::move(shell);
    services->exports = std::make_shared<ReportExportService>(services->shell);
    if (backend) {
        SupabaseClientOptions options;
        options.url = backend->url;
        options.key = backend->publishableKey;
        options.extraCaFile = backend->extraCaFile;
        options.sessionStore = backend->sessionStore;
        // Client log messages become backend-area failure records with a warning level.
        options.log = [](const QString &message) { recordFailure(area::backend, message, {}, QStringLiteral("warning")); };
        services->backend = std::make_shared<SupabaseClient>(std::move(options));
        services->profileCache = std::make_shared<ProfileCache>();
        services->auth = std::make_shared<AuthService>(services->backend, services->profileCache, backend->loginEmailDomain,
                                                       backend->authLimits);
        services->productivityRules = std::make_shared<SupabaseProductivityRulesLoader>(services->backend);
        services->updates = std::make_shared<SupabaseAppUpdateService>(services->backend);
        services->reportSync = std::make_shared<ReportSyncService>(services->backend);
        services->sync = std::make_shared<ReportSyncCoordinator>(services->store, services->reportSync);
    }
    // The technical log is built in both modes. Without a backend, it receives a null client.
    services->technicalLog = std::make_shared<TechnicalLogService>(services->backend);
    return services;
}

QCoro::Task<> initialiseBackend(AppServices &services)
{
    // The shared pointer is copied into the coroutine frame, which keeps the client alive while
    // initialize is awaited.
    const std::shared_ptr<SupabaseClient> client = services.backend;
    if (client)
        co_await client->initialize();
}

} // namespace zendrel
