#pragma once

#include "core/services/app_services.h"

#include <memory>

namespace zendrel {

class Shell;

// The composition root: every application service, built once at start-up. The backend
// services exist only in a build configured for a backend.
std::unique_ptr<AppServices> buildAppServices(std::shared_ptr<Shell> shell);

} // namespace zendrel
