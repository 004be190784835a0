/*
 * Exposes the backend settings compiled into the build as strings and checks them with two prefix
 * tests.
 */
#include "core/config/supabase_config.h"

#include "build_config.h"

namespace zendrel {

QString SupabaseConfig::url() { return QString::fromUtf8(build::supabaseUrl); }
QString SupabaseConfig::publishableKey() { return QString::fromUtf8(build::supabaseKey); }
QString SupabaseConfig::loginEmailDomain() { return QString::fromUtf8(build::loginEmailDomain); }
QString SupabaseConfig::extraCaFile() { return QString::fromUtf8(build::extraCaFile); }

bool SupabaseConfig::isConfigured() { return isConfigured(url(), publishableKey()); }

bool SupabaseConfig::isConfigured(const QString &url, const QString &key)
{
    return url.startsWith(QLatin1String("https://"), Qt::CaseSensitive)
        && key.startsWith(QLatin1String(publishableKeyPrefix), Qt::CaseSensitive);
}

} // namespace zendrel
