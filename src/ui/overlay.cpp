/*
 * Implements the modal layer. Construction records the overlay in a process-wide list and parents
 * it to the navigator or window. It also ties the overlay's deletion to a shared result slot and
 * its closing to the page that opened it. open shows and raises the layer, enters it in the
 * navigator's stack and moves focus inside. finish delivers the answer, hides the layer, emits
 * closed and gives focus back; the slot's ready signal then schedules deletion. Escape and clicks
 * on the scrim dismiss the layer, Tab cycles among its own widgets, and the layer follows its
 * host's size.
 */
#include "ui/overlay.h"

#include "ui/navigator.h"
#include "ui/page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zendrel {

namespace {
QWidget *hostFor(QWidget *anywhere)
{
    if (auto *nav = Navigator::of(anywhere))
        return nav;
    // When there is no navigator, the overlay sits directly on the window.
    return anywhere->window();
}
} // namespace

QList<Overlay *> &Overlay::all()
{
    static QList<Overlay *> overlays;
    return overlays;
}

Overlay::Overlay(QWidget *host)
    : QWidget(hostFor(host)), m_panel(new QWidget(this)), m_slot(ResultSlot::create())
{
    all().append(this);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    parentWidget()->installEventFilter(this);
    // Delivering an answer schedules deletion for a later turn of the event loop, which is why
    // result() holds its own reference to the slot.
    connect(m_slot.get(), &ResultSlot::ready, this, &QObject::deleteLater);
    if (auto *nav = qobject_cast<Navigator *>(parentWidget()))
        nav->addOverlay(this);
    // The layer belongs to the page that opened it: it closes, unanswered, when that page goes.
    QWidget *owner = host;
    // The owner is the nearest Page above the host, or the host itself when none is found.
    for (QWidget *w = host; w; w = w->parentWidget())
        if (qobject_cast<Page *>(w)) {
            owner = w;
            break;
        }
    // No tie is made when the owner is the parent itself. Otherwise the owner's deletion or
    // popping finishes the overlay with no answer.
    if (owner != parentWidget()) {
        connect(owner, &QObject::destroyed, this, [this] {
            m_previousFocus = nullptr; // it may be part of the page being torn down
            finish(QVariant());
        });
        if (auto *page = qobject_cast<Page *>(owner))
            connect(page, &Page::popped, this, [this] { finish(QVariant()); });
    }
}

Overlay::~Overlay()
{
    all().removeOne(this);
    // An overlay destroyed before it is answered still wakes awaiting coroutines, with an invalid
    // value.
    if (!m_slot->isDelivered())
        m_slot->deliver(QVariant());
}

void Overlay::open()
{
    // The widget focused before opening is remembered so finish can return focus to it.
    m_previousFocus = QApplication::focusWidget();
    fitToHost();
    raise();
    show();
    layoutPanel();
    if (auto *nav = qobject_cast<Navigator *>(parentWidget()))
        nav->overlayOpened(this);
    focusFirst();
}

bool Overlay::dismiss()
{
    if (!m_dismissible || isFinished())
        return false;
    finish(QVariant());
    return true;
}

void Overlay::finish(QVariant value)
{
    if (isFinished())
        return;
    // Delivering first makes isFinished true, so a re-entrant finish from a closed handler returns
    // early.
    m_slot->deliver(std::move(value));
    // Focus is checked before hide(), because hiding a focused widget moves the focus elsewhere.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget()) || hasFocus();
    hide();
    emit closed();
    // Focus returns only if it was inside the overlay and the earlier widget still exists and is
    // visible.
    if (hadFocus && m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
}

bool Overlay::pressButton(QAbstractButton *button)
{
    if (!button || !button->isEnabled() || isFinished())
        return false;
    button->click();
    return true;
}

QCoro::Task<QVariant> Overlay::result()
{
    // Only the slot is used after the first suspension: the overlay is gone by then.
    auto slot = m_slot;
    co_return co_await ResultSlot::wait(std::move(slot));
}

void Overlay::fitToHost()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

void Overlay::focusFirst()
{
    if (m_initialFocus && isAncestorOf(m_initialFocus)) {
        m_initialFocus->setFocus(Qt::PopupFocusReason);
        return;
    }
    QWidget *w = this;
    // The 2000-step bound ends the walk if the focus chain never leads back to the overlay.
    for (int guard = 0; guard < 2000; ++guard) {
        w = w->nextInFocusChain();
        if (w == this)
            break;
        // A candidate must lie inside the overlay, be visible within it, be enabled and accept Tab
        // focus.
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    // With no focusable child, the overlay takes focus itself so that Escape still reaches
    // keyPressEvent.
    setFocus(Qt::PopupFocusReason);
}

bool Overlay::event(QEvent *e)
{
    // Shortcuts of the widgets underneath must not fire while this layer is on top.
    if (e->type() == QEvent::ShortcutOverride) {
        if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
            // Accepting the override delivers Escape as a key press to this layer, where
            // keyPressEvent dismisses.
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

bool Overlay::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize) {
        fitToHost();
    }
    return QWidget::eventFilter(watched, e);
}

void Overlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A black fill with alpha 82 of 255 (about 32%) dims everything under the overlay.
    p.fillRect(rect(), QColor(0, 0, 0, 82));
}

void Overlay::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        dismiss();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Overlay::mousePressEvent(QMouseEvent *e)
{
    if (!m_panel->geometry().contains(e->position().toPoint()))
        dismiss();
    // The press is accepted either way, so clicks on the scrim never reach widgets underneath.
    e->accept();
}

void Overlay::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutPanel();
}

bool Overlay::focusNextPrevChild(bool next)
{
    QWidget *start = QApplication::focusWidget();
    // When focus is outside the overlay, the search starts from the overlay itself.
    if (!start || !isAncestorOf(start))
        start = this;
    QWidget *w = start;
    for (int guard = 0; guard < 2000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == start)
            break;
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Returning true even when nothing was found keeps Qt from moving focus out of the overlay.
    return true;
}

} // namespace zendrel
