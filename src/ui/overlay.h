#pragma once

#include "common/result_slot.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class QAbstractButton;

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

    // For tests: the overlays of a kind that are open (not answered, shown), oldest first, and the
    // one on top.
    template<typename T>
    static QList<T *> openOf()
    {
        QList<T *> result;
        for (Overlay *o : all())
            if (auto *t = qobject_cast<T *>(o); t && !o->isFinished() && o->isVisible())
                result.append(t);
        return result;
    }
    template<typename T>
    static T *topOf()
    {
        const QList<T *> open = openOf<T>();
        return open.isEmpty() ? nullptr : open.last();
    }
    // The widget that gets the keyboard focus on opening; by default the first one that takes it.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }

signals:
    // Emitted once, when the overlay closes (before it is deleted).
    void closed();

protected:
    // Subclasses place the panel within the overlay's rectangle.
    virtual void layoutPanel() = 0;
    // Clicks a button of the overlay as a user would: only one that is there and enabled, and
    // only while the overlay is open. Whether it clicked.
    bool pressButton(QAbstractButton *button);

    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Every overlay alive, in the order made.
    static QList<Overlay *> &all();
    void fitToHost();
    void focusFirst();

    QWidget *m_panel;
    bool m_dismissible = true;
    std::shared_ptr<ResultSlot> m_slot;
    QPointer<QWidget> m_previousFocus;
    QPointer<QWidget> m_initialFocus;
};

} // namespace zendrel
