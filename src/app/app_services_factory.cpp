#include "app/app_services_factory.h"

namespace zendrel {

std::unique_ptr<AppServices> buildAppServices(std::shared_ptr<Shell> shell)
{
    auto services = std::make_unique<AppServices>();
    services->shell = std::move(shell);
    // The backend client and the services over it join here in a configured build.
    return services;
}

} // namespace zendrel
