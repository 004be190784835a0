#pragma once

#include "core/auth/access_roles.h"
#include "features/reports/domain/daily_report.h"

#include <QList>

#include <optional>

namespace zendrel {

class Page;

// The screens one screen opens over itself. Each receives what it shows as arguments.
enum class Screen {
    OfficeDashboard,
    OfficialReports,
    SyncCenter,
    Productivity,
    UserManagement,
};

struct ScreenArgs {
    std::optional<AccessProfile> profile;
    QList<DailyReport> reports;
};

// Builds screens with the application services. The application has one, set on its navigator;
// features ask for a screen by name and never include each other's pages.
class ScreenFactory {
public:
    virtual ~ScreenFactory() = default;
    // Null when this build has no such screen yet.
    virtual Page *create(Screen screen, const ScreenArgs &args) = 0;
};

} // namespace zendrel
