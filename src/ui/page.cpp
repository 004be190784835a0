/*
 * Builds a screen as a column: the app bar, a stacked area that switches between the body holder
 * and a centred spinner, and a holder for the bottom bar. The body is either placed directly or
 * wrapped in a scroll area without horizontal scrolling, where a row of stretches caps and centres
 * it at the maximum body width. A shared bool, true from construction, records whether the page is
 * shown. PageGuard keeps its own reference to that bool, so a coroutine can still read it after
 * the page is deleted. markPopped and the destructor set it false. Back clicks go to
 * backRequested, which pops the page through its navigator.
 */
#include "ui/page.h"

#include "ui/app_bar.h"
#include "ui/navigator.h"
#include "ui/progress_spinner.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zendrel {

// QPointer<Page> needs a non-const pointer. A null page leaves m_shown null, so the guard reports
// false from the start.
PageGuard::PageGuard(const Page *page) : m_page(const_cast<Page *>(page)), m_shown(page ? page->m_shown : nullptr) {}

// Null once the page is popped or destroyed, even while the QObject still exists.
Page *PageGuard::page() const { return isShown() ? m_page.data() : nullptr; }

Page::Page(QWidget *parent) : QWidget(parent), m_shown(std::make_shared<bool>(true))
{
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_appBar = new AppBar(this);
    // Through a lambda, so a subclass override of the protected virtual backRequested is the one
    // that runs.
    connect(m_appBar, &AppBar::backClicked, this, [this] { backRequested(); });
    column->addWidget(m_appBar);

    m_stack = new QStackedWidget(this);
    m_bodyHolder = new QWidget(m_stack);
    auto *holderLayout = new QVBoxLayout(m_bodyHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // Index 0 is the body. setLoading and isLoading rely on it, and on the loading widget added
    // next being index 1.
    m_stack->addWidget(m_bodyHolder);

    auto *loading = new QWidget(m_stack);
    auto *loadingLayout = new QVBoxLayout(loading);
    m_spinner = new ProgressSpinner(48, loading);
    loadingLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    // Stretch 1 gives the stack all leftover height; the app bar and bottom bar keep their natural
    // heights.
    column->addWidget(m_stack, 1);

    auto *bottom = new QWidget(this);
    m_bottomHolder = new QVBoxLayout(bottom);
    m_bottomHolder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bottom);
}

Page::~Page()
{
    // Coroutines resumed while the children are torn down must already see the page as gone.
    *m_shown = false;
}

void Page::setTitle(const QString &title) { m_appBar->setTitle(title); }
QString Page::title() const { return m_appBar->title(); }
void Page::setSubtitle(const QString &subtitle) { m_appBar->setSubtitle(subtitle); }
QString Page::subtitle() const { return m_appBar->subtitle(); }

void Page::setBody(QWidget *body, bool scrollable)
{
    auto *layout = static_cast<QVBoxLayout *>(m_bodyHolder->layout());
    // Emptying the holder also removes a previous scroll area, whose deletion takes its content
    // with it.
    while (auto *item = layout->takeAt(0)) {
        if (auto *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Cleared before the null check, so setBody(nullptr) leaves no stale scroll pointers for
    // setMaxBodyWidth.
    m_scroll = nullptr;
    m_scrollContent = nullptr;
    m_body = body;
    if (!body)
        return;
    if (!scrollable) {
        layout->addWidget(body);
        return;
    }
    m_scroll = new QScrollArea(m_bodyHolder);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No parent here; setWidget below takes ownership.
    m_scrollContent = new QWidget;
    m_scrollContent->setObjectName(QStringLiteral("pageScrollContent"));
    auto *row = new QHBoxLayout(m_scrollContent);
    row->setContentsMargins(16, 16, 16, 24);
    row->addStretch(0);
    row->addWidget(body, 1);
    row->addStretch(0);
    m_scroll->setWidget(m_scrollContent);
    layout->addWidget(m_scroll);
    // Reapplies the stored width to the new body and row.
    setMaxBodyWidth(m_maxBodyWidth);
}

void Page::setMaxBodyWidth(int width)
{
    m_maxBodyWidth = width;
    if (m_body && m_scroll) {
        // Zero or negative means no limit.
        m_body->setMaximumWidth(width > 0 ? width : QWIDGETSIZE_MAX);
        auto *row = static_cast<QHBoxLayout *>(m_scrollContent->layout());
        // Side stretches centre a narrow column, which takes the space first up to its limit;
        // without a limit the body takes the whole width.
        row->setStretch(0, width > 0 ? 1 : 0);
        // Example: limit 600 in a 1000px row. The body's large stretch claims space first but
        // stops at 600, and the sides (stretch 1 each) split the remaining 400.
        row->setStretch(1, 1000);
        row->setStretch(2, width > 0 ? 1 : 0);
    }
}

void Page::setBottomBar(QWidget *bar)
{
    if (m_bottomBar)
        m_bottomBar->deleteLater();
    m_bottomBar = bar;
    if (bar) {
        bar->setObjectName(bar->objectName().isEmpty() ? QStringLiteral("pageBottomBar") : bar->objectName());
        bar->setAttribute(Qt::WA_StyledBackground);
        m_bottomHolder->addWidget(bar);
    }
}

void Page::setLoading(bool loading) { m_stack->setCurrentIndex(loading ? 1 : 0); }
bool Page::isLoading() const { return m_stack->currentIndex() == 1; }

Navigator *Page::navigator() const { return Navigator::of(this); }

void Page::backRequested()
{
    if (auto *nav = navigator())
        nav->pop(this);
}

void Page::markPopped()
{
    // Ensures popped is emitted at most once. A page destroyed before being popped never emits it,
    // because the destructor already cleared the flag.
    if (!*m_shown)
        return;
    *m_shown = false;
    emit popped();
}

} // namespace zendrel
