#pragma once

#include <QWidget>

namespace zendrel {

class AuthGate;
class Navigator;
class Page;
struct AppServices;

// The root of the user interface: the main window, with the theme and locale of the application,
// the window title "Zendrel" and the first screen chosen by the build's backend configuration.
class ZendrelApp : public QWidget {
    Q_OBJECT
public:
    // Smaller screens get as much as their free area allows; every page works from the minimum
    // up, which leaves room for a frame and a task bar on a 1024 × 640 screen.
    static constexpr QSize defaultWindowSize{1280, 800};
    static constexpr QSize minimumWindowSize{960, 560};

    // The first screen: the access gate when the build's backend configuration is usable
    // (`configured`), else the report editor without a profile (local mode).
    explicit ZendrelApp(AppServices &services, bool configured);
    explicit ZendrelApp(AppServices &services);

    Navigator *navigator() const { return m_navigator; }
    // Null in local mode.
    AuthGate *gate() const { return m_gate; }

private:
    Navigator *m_navigator;
    AuthGate *m_gate = nullptr;
};

} // namespace zendrel
