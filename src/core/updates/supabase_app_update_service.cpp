/*
 * Asks the backend's app_versions table for the newest active build of the platform that AppInfo
 * reports. If that build's number is above the running one, it turns the row into an UpdateOffer.
 * check() passes the shared client and the running build text to checkSafely. checkSafely wraps
 * newerThan so that any exception is recorded as a "warning" in the app-update area and the result
 * is empty. newerThan runs one query and reads the row field by field. Only publishedBuild can
 * throw; the other readers fall back to empty text, no notes or false.
 */
#include "core/updates/supabase_app_update_service.h"

#include "common/errors.h"
#include "common/failures.h"
#include "core/config/app_info.h"
#include "platform/supabase/supabase_client.h"

namespace zendrel {

namespace {

using Json = nlohmann::ordered_json;

// The published build number as an integer; anything else is a fault of the published row.
qint64 publishedBuild(const Json &row)
{
    // Accepts the number as a JSON integer or as a string of digits, e.g. 42 or "42". A string
    // such as "4.2", a JSON 42.0 or a missing key falls through to the throw.
    const auto it = row.find("build_number");
    if (it != row.end()) {
        if (it->is_number_integer())
            return it->get<qint64>();
        if (it->is_string()) {
            bool ok = false;
            const qint64 n = QString::fromStdString(it->get<std::string>()).toLongLong(&ok);
            if (ok)
                return n;
        }
    }
    throw FormatError(QStringLiteral("La versión publicada no tiene un número de compilación válido."));
}

// Gives empty text when the key is missing or its value is not a string, so a null or a number
// yields no text rather than an exception.
QString textOf(const Json &row, const char *key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QCoro::Task<std::optional<UpdateOffer>> newerThan(std::shared_ptr<SupabaseClient> backend, QString runningBuild)
{
    // A build number that is not a number counts as 0: every published build is newer.
    const qint64 running = runningBuild.toLongLong();
    // Filtered to the active entries of this platform, ordered by build_number and cut to one row.
    // The check below treats any result that is not an object as no offer.
    const Json row = co_await backend->from(QStringLiteral("app_versions"))
                         .select(QStringLiteral("version_name,build_number,download_url,mandatory,notes"))
                         .eq(QStringLiteral("platform"), AppInfo::platform())
                         .eq(QStringLiteral("active"), true)
                         .order(QStringLiteral("build_number"), true, true)
                         .limit(1)
                         .maybeSingle()
                         .execute();
    // Equal numbers give no offer: with running 57, a published 57 returns nothing and 58 returns
    // an offer. publishedBuild runs only for an object row, so its FormatError reaches
    // checkSafely.
    if (!row.is_object() || publishedBuild(row) <= running)
        co_return std::nullopt;
    UpdateOffer offer;
    offer.versionName = textOf(row, "version_name");
    // A null or non-string notes value leaves notes empty rather than an empty string.
    if (const auto notes = row.find("notes"); notes != row.end() && notes->is_string())
        offer.notes = QString::fromStdString(notes->get<std::string>());
    offer.downloadUrl = textOf(row, "download_url");
    const auto mandatory = row.find("mandatory");
    // Only a JSON boolean true counts; the string "true" or the number 1 gives false.
    offer.mandatory = mandatory != row.end() && mandatory->is_boolean() && mandatory->get<bool>();
    co_return offer;
}

QCoro::Task<std::optional<UpdateOffer>> checkSafely(std::shared_ptr<SupabaseClient> backend, QString runningBuild)
{
    // Catches everything, the query's errors and publishedBuild's FormatError alike, so the task
    // never raises to the screen.
    try {
        co_return co_await newerThan(std::move(backend), std::move(runningBuild));
    } catch (...) {
        recordFailure(area::appUpdate, std::current_exception(), {}, QStringLiteral("warning"));
    }
    co_return std::nullopt;
}

} // namespace

// The build is kept as text and parsed on each check; the one-argument constructor takes
// AppInfo::buildNumber().
SupabaseAppUpdateService::SupabaseAppUpdateService(std::shared_ptr<SupabaseClient> backend, QString runningBuild)
    : m_backend(std::move(backend)), m_runningBuild(std::move(runningBuild))
{
}

SupabaseAppUpdateService::SupabaseAppUpdateService(std::shared_ptr<SupabaseClient> backend)
    : SupabaseAppUpdateService(std::move(backend), AppInfo::buildNumber())
{
}

QCoro::Task<std::optional<UpdateOffer>> SupabaseAppUpdateService::check()
{
    // The work holds its own references: the caller may drop the service meanwhile.
    return checkSafely(m_backend, m_runningBuild);
}

} // namespace zendrel
