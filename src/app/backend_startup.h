#pragma once

#include <QCoro/QCoroTask>

namespace zendrel {

// Start-up step for configured builds: initialise the shared backend client with the build's URL
// and publishable key and wait until it has restored its session. Nothing else is loaded before
// the first screen. Until the backend client exists this completes at once.
QCoro::Task<> initialiseBackend();

} // namespace zendrel
