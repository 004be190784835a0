/*
 * Shows either the caller's content or a single message page in a stack. The loading, empty and
 * error states all reconfigure that message page through showMessage, which hides each part that
 * has nothing to show. showContent switches back to the content. The current state is stored so
 * setContent knows whether to show new content at once. The retry button, visible only in the
 * error state, forwards its clicks as retryRequested.
 */
#include "ui/state_panel.h"

#include "core/theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/progress_spinner.h"
#include "ui/typography.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zendrel {

namespace {
// Pixel size of the state symbol passed to Icons::pixmap.
constexpr int kSymbol = 56;
} // namespace

StatePanel::StatePanel(QWidget *content, QWidget *parent) : QWidget(parent)
{
    const AppTheme &t = AppTheme::light();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);

    m_message = new QWidget(m_stack);
    m_message->setObjectName(QStringLiteral("stateMessage"));
    auto *outer = new QVBoxLayout(m_message);
    outer->setContentsMargins(24, 32, 24, 32);
    // Equal stretches above and below centre the message vertically.
    outer->addStretch(1);
    auto *inner = new QVBoxLayout;
    inner->setSpacing(12);
    m_icon = new QLabel(m_message);
    m_icon->setObjectName(QStringLiteral("stateIcon"));
    inner->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_spinner = new ProgressSpinner(40, m_message);
    inner->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_heading = Typography::label({}, TextRole::Title, m_message);
    m_heading->setObjectName(QStringLiteral("stateHeading"));
    m_detail = Typography::label({}, TextRole::Body, m_message, t.onSurfaceVariant);
    m_detail->setObjectName(QStringLiteral("stateDetail"));
    // Across the whole width, centred: a wrapping label given only its own width cuts lines off.
    for (QLabel *label : {m_heading, m_detail}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        inner->addWidget(label);
    }
    m_retry = Buttons::create(QStringLiteral("REINTENTAR"), ButtonStyle::Filled, IconName::Sync, m_message);
    m_retry->setObjectName(QStringLiteral("retry"));
    connect(m_retry, &QPushButton::clicked, this, &StatePanel::retryRequested);
    inner->addSpacing(4);
    inner->addWidget(m_retry, 0, Qt::AlignHCenter);
    outer->addLayout(inner);
    outer->addStretch(1);
    m_stack->addWidget(m_message);

    // A null argument becomes an empty widget, so m_content is never null and showContent always
    // has a page to show.
    setContent(content ? content : new QWidget);
}

void StatePanel::setContent(QWidget *content)
{
    if (m_content) {
        // Removed from the stack at once; deleteLater only frees it later.
        m_stack->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    // Inserted ahead of the message page; the message page is addressed by pointer, so the index
    // shift does not matter.
    m_stack->insertWidget(0, content);
    // In the loading, empty or error states, the new content waits hidden until showContent.
    if (m_state == State::Content)
        m_stack->setCurrentWidget(content);
}

void StatePanel::showContent()
{
    m_state = State::Content;
    m_stack->setCurrentWidget(m_content);
}

void StatePanel::showLoading(const QString &text)
{
    // Loading has no icon or heading; the text appears as the detail under the spinner.
    showMessage(State::Loading, IconName::None, {}, {}, text);
}

void StatePanel::showEmpty(const QString &text, IconName icon)
{
    showMessage(State::Empty, icon, AppTheme::light().onSurfaceVariant, {}, text);
}

void StatePanel::showError(const QString &heading, const QString &detail)
{
    showMessage(State::Error, IconName::Error, AppTheme::light().error, heading, detail);
}

void StatePanel::showMessage(State state, IconName icon, const QColor &iconColor, const QString &heading,
                             const QString &detail)
{
    m_state = state;
    m_icon->setVisible(icon != IconName::None);
    if (icon != IconName::None)
        m_icon->setPixmap(Icons::pixmap(icon, kSymbol, iconColor, devicePixelRatioF()));
    m_spinner->setVisible(state == State::Loading);
    m_heading->setText(heading);
    // An empty label is hidden so it leaves no extra gap in the spaced column.
    m_heading->setVisible(!heading.isEmpty());
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    m_retry->setVisible(state == State::Error);
    m_stack->setCurrentWidget(m_message);
}

QString StatePanel::heading() const { return m_heading->text(); }
QString StatePanel::detail() const { return m_detail->text(); }

} // namespace zendrel
