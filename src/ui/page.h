#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zendrel {

class AppBar;
class Navigator;
class Page;

// Tells a coroutine whether its page is still shown after a co_await: true from creation until
// the page is popped or destroyed (a page covered by another one is still shown, as it comes back
// when the other is popped). Take it before the first suspension and test it after every wait:
//
//     PageGuard guard(this);
//     auto reports = co_await store.loadReports();
//     if (!guard) co_return;
class PageGuard {
public:
    explicit PageGuard(const Page *page);
    bool isShown() const { return m_shown && *m_shown && !m_page.isNull(); }
    explicit operator bool() const { return isShown(); }
    // The page while it is shown, else null.
    Page *page() const;

private:
    QPointer<Page> m_page;
    std::shared_ptr<const bool> m_shown;
};

// A screen: an app bar, a body (scrolling by default) and an optional bottom bar that stays
// visible. Pages are pushed on the window's Navigator; the app bar gets a back button when the
// page is not the first one.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);
    ~Page() override;

    AppBar *appBar() const { return m_appBar; }
    void setTitle(const QString &title);
    QString title() const;
    void setSubtitle(const QString &subtitle);
    QString subtitle() const;

    // The page takes the body over. A scrolling body is laid out in a column of at most
    // maxBodyWidth (0: the full width) with comfortable margins.
    void setBody(QWidget *body, bool scrollable = true);
    QWidget *body() const { return m_body; }
    QScrollArea *scrollArea() const { return m_scroll; }
    void setMaxBodyWidth(int width);

    // A bar below the body that does not scroll (e.g. "Guardar borrador" / "Enviar parte").
    void setBottomBar(QWidget *bar);
    QWidget *bottomBar() const { return m_bottomBar; }

    // While loading, only a progress indicator is shown in place of the body.
    void setLoading(bool loading);
    bool isLoading() const;

    bool isShown() const { return *m_shown; }
    PageGuard guard() const { return PageGuard(this); }
    Navigator *navigator() const;

signals:
    // The page left its navigator (popped, or replaced by a new root).
    void popped();

protected:
    // The app bar's back button; by default pops this page. Screens that must ask first override it.
    virtual void backRequested();

private:
    friend class Navigator;
    friend class PageGuard;
    void markPopped();

    AppBar *m_appBar;
    QStackedWidget *m_stack;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_scrollContent = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_bodyHolder;
    QWidget *m_spinner;
    QWidget *m_bottomBar = nullptr;
    QVBoxLayout *m_bottomHolder;
    int m_maxBodyWidth = 0;
    std::shared_ptr<bool> m_shown;
};

} // namespace zendrel
