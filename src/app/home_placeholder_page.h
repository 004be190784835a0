#pragma once

#include "ui/page.h"

namespace zendrel {

// Stands in for the first screen until the report editor (local mode) and the access gate
// (configured builds) exist: the editor's title bar and an empty body.
class HomePlaceholderPage : public Page {
    Q_OBJECT
public:
    enum class Mode { Local, Gate };
    explicit HomePlaceholderPage(Mode mode, QWidget *parent = nullptr);
    Mode mode() const { return m_mode; }

private:
    Mode m_mode;
};

} // namespace zendrel
