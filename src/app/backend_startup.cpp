#include "app/backend_startup.h"

namespace zendrel {

QCoro::Task<> initialiseBackend()
{
    // The backend client (platform/supabase) is created and awaited here once it exists.
    co_return;
}

} // namespace zendrel
