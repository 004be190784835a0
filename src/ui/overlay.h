#pragma once

#include "common/result_slot.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

namespace zendrel {

// A modal layer inside the window: a scrim over everything below and a panel that subclasses
// place (centred dialog, bottom sheet). It lives in the window's Navigator when there is one, so a
// page pushed later covers it, else directly on the window. Keyboard focus stays inside it while
// it is on top; Escape and a click on the scrim dismiss it unless it is not dismissible.
class Overlay : public QWidget {
    Q_OBJECT
public:
    // host: any widget of the window the overlay belongs to.
    explicit Overlay(QWidget *host);
    ~Overlay() override;

    // Shows the overlay above everything in its host and moves the focus into it.
    void open();

    bool isDismissible() const { return m_dismissible; }
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }

    // Closes with "no answer" when dismissible (Escape, a click on the scrim); else does nothing.
    // Returns whether it closed.
    bool dismiss();
    // Closes with the given answer; later calls are ignored.
    void finish(QVariant value);
    bool isFinished() const { return m_slot->isDelivered(); }

    // Completes when the overlay has closed, with its answer (invalid when dismissed or destroyed).
    // Widgets inside the overlay are still alive when the awaiting coroutine resumes and are
    // deleted after it next suspends, so it may read them right after the co_await.
    QCoro::Task<QVariant> result();

    QWidget *panel() const { return m_panel; }
    // The widget that gets the keyboard focus on opening; by default the first one that takes it.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }

signals:
    // Emitted once, when the overlay closes (before it is deleted).
    void closed();

protected:
    // Subclasses place the panel within the overlay's rectangle.
    virtual void layoutPanel() = 0;

    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void fitToHost();
    void focusFirst();

    QWidget *m_panel;
    bool m_dismissible = true;
    std::shared_ptr<ResultSlot> m_slot;
    QPointer<QWidget> m_previousFocus;
    QPointer<QWidget> m_initialFocus;
};

} // namespace zendrel
