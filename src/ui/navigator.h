#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

namespace zendrel {

class Overlay;
class Page;
class ScreenFactory;
enum class Screen;
struct ScreenArgs;

// The stack of screens of one window. Pages are pushed over one another and popped; dialogs and
// bottom sheets opened from a page are layered above it in the same stack, so a page pushed from
// a dialog covers the dialog, and popping a page closes whatever was opened over it.
// The navigator owns its pages: a popped page is deleted on a later turn of the event loop.
class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that holds the widget (or, for a window, the one inside it); null when none.
    static Navigator *of(const QWidget *widget);

    // Replaces every page (and closes every overlay) with this one.
    void setRoot(Page *page);
    void push(Page *page);
    // Pushes the page and completes when it has been popped (or the navigator is gone).
    QCoro::Task<> pushAndWait(Page *page);
    // Pops the top page and closes the overlays opened over it. The root page stays: false then.
    bool pop();
    // Pops this page (and everything above it); false when it is the root or not in this stack.
    bool pop(Page *page);

    // Where named screens come from (see open()).
    void setScreenFactory(std::shared_ptr<ScreenFactory> factory) { m_screens = std::move(factory); }
    const std::shared_ptr<ScreenFactory> &screenFactory() const { return m_screens; }
    // Pushes the named screen; false when there is no factory or it has no such screen.
    bool open(Screen screen, const ScreenArgs &args);

    Page *currentPage() const;
    Page *rootPage() const;
    QList<Page *> pages() const;
    int depth() const { return int(pages().size()); }

    // Called by Overlay.
    void addOverlay(Overlay *overlay);
    void overlayOpened(Overlay *overlay);

signals:
    void currentPageChanged(zendrel::Page *page);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void removePage(Page *page);
    void relayout();
    void prune();

    // Pages and open overlays, bottom to top.
    QList<QPointer<QWidget>> m_entries;
    std::shared_ptr<ScreenFactory> m_screens;
};

} // namespace zendrel
