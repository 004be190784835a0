/*
 * Loads productivity rules from the backend's active configuration rows and hands all of them,
 * with the profile's crew id, to ProductivityRules to choose and apply.
 */
#include "core/productivity/supabase_productivity_rules_loader.h"

#include "features/reports/domain/productivity_rules.h"
#include "platform/supabase/supabase_client.h"

namespace zendrel {

namespace {

// Takes the client by value so it stays alive while the query is suspended.
QCoro::Task<> loadRules(std::shared_ptr<SupabaseClient> backend, AccessProfile profile)
{
    // No order: among several rows of the crew the last one the backend returns wins.
    const nlohmann::ordered_json rows = co_await backend->from(QStringLiteral("productivity_configurations"))
                                            .select(QStringLiteral("crew_id,red_below,green_from,productive_concepts"))
                                            .eq(QStringLiteral("active"), true)
                                            .execute();
    // A profile without a crew id passes an empty string.
    ProductivityRules::applyConfiguration(rows, profile.crewId().value_or(QString()));
}

} // namespace

SupabaseProductivityRulesLoader::SupabaseProductivityRulesLoader(std::shared_ptr<SupabaseClient> backend)
    : m_backend(std::move(backend))
{
}

QCoro::Task<> SupabaseProductivityRulesLoader::loadFromSupabase(AccessProfile profile)
{
    return loadRules(m_backend, std::move(profile));
}

} // namespace zendrel
