/*
 * Gives the backend client's network manager, or null without a backend.
 */
#include "core/services/app_services.h"

#include "platform/supabase/supabase_client.h"

namespace zendrel {

QNetworkAccessManager *AppServices::network() const
{
    return backend ? backend->networkAccessManager() : nullptr;
}

} // namespace zendrel
