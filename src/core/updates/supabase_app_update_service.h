#pragma once

#include "core/updates/app_update_service.h"

#include <memory>

namespace zendrel {

class SupabaseClient;

// Reads the newest active Windows entry of `app_versions` and offers it when its build number is
// above the running one. Failures (no connection, a build number that is not a number) are
// recorded as "app_update" warnings; the user sees nothing.
class SupabaseAppUpdateService : public AppUpdateService {
public:
    // runningBuild: the build number of this application (the build's own unless a test says).
    explicit SupabaseAppUpdateService(std::shared_ptr<SupabaseClient> backend, QString runningBuild);
    explicit SupabaseAppUpdateService(std::shared_ptr<SupabaseClient> backend);

    QCoro::Task<std::optional<UpdateOffer>> check() override;

private:
    std::shared_ptr<SupabaseClient> m_backend;
    QString m_runningBuild;
};

} // namespace zendrel
