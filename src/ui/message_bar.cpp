/*
 * Keeps at most one message bar per window, found by its object name among the window's direct
 * children and created on first use. showMessage finds or creates the bar. present sets the text,
 * places the bar at the bottom centre, raises it and restarts a single-shot timer that hides it.
 * An event filter on the window places the bar again on resize and raises it when new children
 * appear. The duration is one process-wide value that every bar reads when a message is presented.
 */
#include "ui/message_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace zendrel {

namespace {
std::chrono::milliseconds &configuredDuration()
{
    // A function-local static starts at the default, so ScopedMessageDuration can change it and
    // later restore it for every window.
    static std::chrono::milliseconds d = MessageBar::defaultDuration;
    return d;
}
const QString kName = QStringLiteral("messageBar");
} // namespace

MessageBar::MessageBar(QWidget *window) : QFrame(window)
{
    setObjectName(kName);
    setAttribute(Qt::WA_StyledBackground);
    // Clicks pass through the bar to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("messageBarText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    row->addWidget(m_label);
    m_timer.setSingleShot(true);
    m_timer.setObjectName(QStringLiteral("messageBarTimer"));
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

void MessageBar::showMessage(QWidget *anywhere, const QString &text)
{
    if (!anywhere)
        return;
    QWidget *window = anywhere->window();
    auto *bar = of(window);
    if (!bar)
        bar = new MessageBar(window);
    bar->present(text);
}

MessageBar *MessageBar::of(const QWidget *anywhere)
{
    if (!anywhere)
        return nullptr;
    // Only direct children of the window are searched, which is where the constructor puts the
    // bar.
    return anywhere->window()->findChild<MessageBar *>(kName, Qt::FindDirectChildrenOnly);
}

QString MessageBar::currentText(const QWidget *anywhere)
{
    auto *bar = of(anywhere);
    // A hidden bar keeps its last text, so the visibility check is what makes this return empty.
    return bar && bar->isVisible() ? bar->text() : QString();
}

std::chrono::milliseconds MessageBar::duration() { return configuredDuration(); }
void MessageBar::setDuration(std::chrono::milliseconds duration) { configuredDuration() = duration; }

QString MessageBar::text() const { return m_label->text(); }

void MessageBar::present(const QString &text)
{
    m_label->setText(text);
    place();
    show();
    raise();
    // Restarting the timer on each message gives replacement text a full duration of its own.
    m_timer.start(configuredDuration());
}

void MessageBar::place()
{
    QWidget *window = parentWidget();
    const int margin = 16;
    // Width is the window width less 16 px on each side, capped at 560 and never below 0: a 400 px
    // window gives 368, a 1000 px window gives 560.
    const int width = std::min(560, std::max(0, window->width() - 2 * margin));
    // heightForWidth gives the height of the wrapped text. When it reports 0 or less, the size
    // hint's height is used.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - margin, width, height);
}

bool MessageBar::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        place();
    // Pages and dialogs raised later must not cover the message.
    if (watched == parentWidget() && e->type() == QEvent::ChildAdded && isVisible())
        raise();
    return QFrame::eventFilter(watched, e);
}

} // namespace zendrel
