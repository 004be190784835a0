#pragma once

#include "core/productivity/productivity_rules_loader.h"

#include <memory>

namespace zendrel {

class SupabaseClient;

// Reads the active rows of `productivity_configurations` and applies the crew's own row, else
// the general one, to ProductivityRules in one step. Raises the backend's error; the rules then
// stay as they were.
class SupabaseProductivityRulesLoader : public ProductivityRulesLoader {
public:
    explicit SupabaseProductivityRulesLoader(std::shared_ptr<SupabaseClient> backend);

    QCoro::Task<> loadFromSupabase(AccessProfile profile) override;

private:
    std::shared_ptr<SupabaseClient> m_backend;
};

} // namespace zendrel
