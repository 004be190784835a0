#pragma once

#include "ui/icons.h"
#include "ui/page.h"

class QLabel;
class QVBoxLayout;

namespace zendrel {

// A screen without a title bar whose content sits in the middle of the window, scrolling when the
// window is too low: the access screens. On the brand's dark green the content is a white card
// (sign-in, first password); on the window's background it stands on its own (waiting, errors).
class CenteredPage : public Page {
    Q_OBJECT
public:
    enum class Backdrop { Window, Brand };

    explicit CenteredPage(Backdrop backdrop, QWidget *parent = nullptr);

    // The head of an access screen: a large symbol, a heading and a line under it (when given),
    // centred. Returns the heading.
    QLabel *addHeading(IconName icon, const QColor &iconColor, const QString &heading, const QString &text = {});

    // Where the content goes, top to bottom.
    QVBoxLayout *contentLayout() const { return m_content; }
    Backdrop backdrop() const { return m_backdrop; }

private:
    Backdrop m_backdrop;
    QVBoxLayout *m_content;
};

} // namespace zendrel
