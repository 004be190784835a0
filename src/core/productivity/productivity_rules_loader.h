#pragma once

#include "core/auth/access_roles.h"

#include <QCoro/QCoroTask>

namespace zendrel {

// Brings the crew's productivity rules from the backend into ProductivityRules.
class ProductivityRulesLoader {
public:
    virtual ~ProductivityRulesLoader() = default;
    virtual QCoro::Task<> loadFromSupabase(AccessProfile profile) = 0;
};

} // namespace zendrel
