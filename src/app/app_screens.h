#pragma once

#include "core/services/app_services.h"
#include "ui/screen_factory.h"

namespace zendrel {

// The application's screens, each built with the application services. Screens not built yet
// give null, and the asking page says so.
class AppScreens : public ScreenFactory {
public:
    explicit AppScreens(AppServices &services) : m_services(services) {}
    Page *create(Screen screen, const ScreenArgs &args) override;

private:
    AppServices &m_services;
};

} // namespace zendrel
