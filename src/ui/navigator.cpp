/*
 * Keeps one bottom-to-top list of weak pointers to pages and overlays, and derives all visibility
 * from it: relayout hides what lies below the last page, then shows, sizes and raises the rest.
 * push and setRoot add pages. Overlays connect through addOverlay when constructed, join the list
 * through overlayOpened when shown, and leave it on closed. pop removes a page and every entry
 * above it, finishing overlays unanswered and scheduling pages for deletion. Entries deleted
 * elsewhere turn null and are dropped by prune.
 */
#include "ui/navigator.h"

#include "ui/screen_factory.h"

#include "ui/app_bar.h"
#include "ui/overlay.h"
#include "ui/page.h"
#include "common/result_slot.h"

namespace zendrel {

Navigator::Navigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
}

Navigator::~Navigator()
{
    // Coroutines waiting on these pages must find them gone before the widgets are torn down.
    for (const auto &entry : m_entries)
        if (auto *page = qobject_cast<Page *>(entry.data()))
            page->markPopped();
    // The children outlive this body; their signals must not reach a half-destroyed navigator.
    for (QObject *child : children())
        disconnect(child, nullptr, this, nullptr);
    m_entries.clear();
}

Navigator *Navigator::of(const QWidget *widget)
{
    // The parents are walked first. A widget outside any navigator, such as the window itself,
    // falls back to the first navigator among the window's descendants.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *nav = qobject_cast<const Navigator *>(w))
            return const_cast<Navigator *>(nav);
    if (widget)
        return widget->window()->findChild<Navigator *>();
    return nullptr;
}

void Navigator::setRoot(Page *page)
{
    // The list is copied and cleared before overlays are finished, because finish emits closed and
    // that handler removes the overlay from m_entries.
    const auto previous = m_entries;
    m_entries.clear();
    for (const auto &entry : previous) {
        if (!entry)
            continue;
        if (auto *overlay = qobject_cast<Overlay *>(entry.data())) {
            // Overlays are finished rather than deleted: delivering the result schedules their
            // deletion.
            overlay->finish(QVariant());
        } else if (auto *old = qobject_cast<Page *>(entry.data())) {
            old->markPopped();
            old->hide();
            old->deleteLater();
        }
    }
    push(page);
}

void Navigator::push(Page *page)
{
    page->setParent(this);
    page->setGeometry(rect());
    m_entries.append(page);
    // pages() already includes the new page, so the first push counts 1 and shows no back button.
    page->appBar()->setBackVisible(pages().size() > 1);
    // If a page is deleted from outside, it drops out of the stack and the entries beneath are
    // laid out again.
    connect(page, &QObject::destroyed, this, [this] {
        prune();
        relayout();
    });
    relayout();
    page->setFocus(Qt::OtherFocusReason);
    emit currentPageChanged(page);
}

QCoro::Task<> Navigator::pushAndWait(Page *page)
{
    auto slot = ResultSlot::create();
    auto *s = slot.get();
    // Either signal completes the wait, so it ends whether the page is popped or deleted directly.
    connect(page, &Page::popped, s, [s] { s->deliver(true); });
    connect(page, &QObject::destroyed, s, [s] { s->deliver(true); });
    push(page);
    co_await ResultSlot::wait(std::move(slot));
}

bool Navigator::pop()
{
    auto *top = currentPage();
    return top && pop(top);
}

bool Navigator::pop(Page *page)
{
    prune();
    const auto index = m_entries.indexOf(page);
    // Index 0 is the bottom entry, which this never removes; -1 means the page is not in this
    // stack.
    if (index <= 0)
        return false;
    const auto removed = m_entries.mid(index);
    m_entries.resize(index);
    // Entries close top first: for [root, A, dialog], popping A finishes the dialog, then marks A
    // popped, hides it and schedules its deletion.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        QWidget *entry = it->data();
        if (auto *overlay = qobject_cast<Overlay *>(entry)) {
            overlay->finish(QVariant());
        } else if (auto *p = qobject_cast<Page *>(entry)) {
            p->markPopped();
            p->hide();
            p->deleteLater();
        }
    }
    relayout();
    // Focus moves and the signal fires only when a page is left on the stack.
    if (auto *top = currentPage()) {
        top->setFocus(Qt::OtherFocusReason);
        emit currentPageChanged(top);
    }
    return true;
}

Page *Navigator::currentPage() const
{
    // Overlays are skipped, so the current page is the last page even with a dialog above it.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (auto *page = qobject_cast<Page *>(it->data()))
            return page;
    return nullptr;
}

Page *Navigator::rootPage() const
{
    for (const auto &entry : m_entries)
        if (auto *page = qobject_cast<Page *>(entry.data()))
            return page;
    return nullptr;
}

QList<Page *> Navigator::pages() const
{
    QList<Page *> result;
    for (const auto &entry : m_entries)
        if (auto *page = qobject_cast<Page *>(entry.data()))
            result.append(page);
    return result;
}

void Navigator::addOverlay(Overlay *overlay)
{
    connect(overlay, &Overlay::closed, this, [this, overlay] {
        // finish emits closed, so a finished overlay leaves the stack here, before its deferred
        // deletion.
        m_entries.removeAll(QPointer<QWidget>(overlay));
        relayout();
    });
    connect(overlay, &QObject::destroyed, this, [this] {
        prune();
        relayout();
    });
}

void Navigator::overlayOpened(Overlay *overlay)
{
    // The check keeps a single entry if the same overlay is opened again.
    if (!m_entries.contains(QPointer<QWidget>(overlay)))
        m_entries.append(overlay);
    relayout();
}

void Navigator::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    for (const auto &entry : m_entries)
        if (entry)
            entry->setGeometry(rect());
}

void Navigator::prune()
{
    m_entries.removeIf([](const QPointer<QWidget> &entry) { return entry.isNull(); });
}

void Navigator::relayout()
{
    prune();
    qsizetype lastPage = -1;
    // lastPage stays -1 when the list holds only overlays, and then every entry is shown.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (qobject_cast<Page *>(m_entries[i].data()))
            lastPage = i;
    // Everything under the top page is hidden (and so out of the focus chain); the top page and
    // the overlays opened over it are shown in stacking order.
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        QWidget *entry = m_entries[i];
        if (i < lastPage) {
            entry->hide();
        } else {
            // Entries at or above the top page are resized to the navigator, shown and raised in
            // list order, so later entries end up on top.
            entry->setGeometry(rect());
            entry->show();
            entry->raise();
        }
    }
}

bool Navigator::open(Screen screen, const ScreenArgs &args)
{
    Page *page = m_screens ? m_screens->create(screen, args) : nullptr;
    if (!page)
        return false;
    push(page);
    return true;
}

} // namespace zendrel
