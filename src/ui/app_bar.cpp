/*
 * Builds a page's title bar and keeps it fitted to its width. Every change of title, subtitle,
 * actions, back button, trailing widgets, size or visibility ends in arrange(), which decides how
 * many visible actions show as buttons and elides both titles into the width left. Actions and
 * their buttons are held in two parallel lists with matching indexes. The visible actions past the
 * shown count are the overflow, which openOverflow() offers in a pop-up menu behind the "more"
 * button. Button visibility is set by arrange(), not by the actions themselves.
 */
#include "ui/app_bar.h"

#include "common/failures.h"

#include "common/errors.h"
#include "common/timeout.h"
#include "core/theme/app_theme.h"
#include "ui/popup_menu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace zendrel {

namespace {
// The width counted per action button when working out how many fit; one step is this plus
// kActionSpacing.
constexpr int kButton = 48;
constexpr int kActionSpacing = 2;
// The title keeps at least this much, or all it needs when that is less.
constexpr int kTitleRoom = 160;

// The shared look of the back, action and "more" buttons: flat until hovered, 24-pixel icons, and
// focus reachable by Tab but not by clicking.
QToolButton *makeBarButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLabel *makeTitleLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // The bar decides the width and elides; the label never widens the page.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}
} // namespace

AppBar::AppBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appBar"));
    setAttribute(Qt::WA_StyledBackground);
    setMinimumHeight(64);
    const auto &theme = AppTheme::light();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(4);

    m_back = makeBarButton(this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(Icons::icon(IconName::Back, theme.onPrimary, theme.disabledOnPrimary));
    // The toolkit's own texts are in English (United States).
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, &AppBar::backClicked);
    row->addWidget(m_back);

    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(m_back->isVisible() ? 4 : 8, 0, 8, 0);
    titles->setSpacing(0);
    m_title = makeTitleLabel(QStringLiteral("appBarTitle"), this);
    QFont f = m_title->font();
    f.setWeight(QFont::DemiBold);
    m_title->setFont(f);
    m_subtitle = makeTitleLabel(QStringLiteral("appBarSubtitle"), this);
    m_subtitle->hide();
    titles->addStretch();
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    titles->addStretch();
    row->addLayout(titles, 1);

    m_actionsLayout = new QHBoxLayout;
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(kActionSpacing);
    row->addLayout(m_actionsLayout);

    m_more = makeBarButton(this);
    m_more->setObjectName(QStringLiteral("moreActions"));
    m_more->setIcon(Icons::icon(IconName::MoreVert, theme.onPrimary, theme.disabledOnPrimary));
    m_more->setToolTip(QStringLiteral("Más opciones"));
    m_more->setAccessibleName(QStringLiteral("Más opciones"));
    m_more->hide();
    // The menu coroutine runs detached because a click slot cannot await it.
    connect(m_more, &QToolButton::clicked, this, [this] {
        startDetached(openOverflow(), recordIn(area::ui));
    });
    row->addWidget(m_more);

    m_trailingLayout = new QHBoxLayout;
    m_trailingLayout->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_trailingLayout);
}

void AppBar::setTitle(const QString &title)
{
    m_titleText = title;
    arrange();
}

QString AppBar::title() const { return m_titleText; }

void AppBar::setSubtitle(const QString &subtitle)
{
    m_subtitleText = subtitle;
    m_subtitle->setVisible(!subtitle.isEmpty());
    arrange();
}

QString AppBar::subtitle() const { return m_subtitleText; }

void AppBar::setTitleWeight(QFont::Weight weight)
{
    QFont f = m_title->font();
    f.setWeight(weight);
    m_title->setFont(f);
    arrange();
}

QAction *AppBar::addIconAction(IconName icon, const QString &toolTip, const QString &objectName)
{
    const auto &theme = AppTheme::light();
    auto *action = new QAction(Icons::icon(icon, theme.onPrimary, theme.disabledOnPrimary), toolTip, this);
    action->setObjectName(objectName);
    action->setToolTip(toolTip);
    auto *button = makeBarButton(this);
    button->setObjectName(objectName);
    button->setDefaultAction(action);
    // A QToolButton follows its action's enabled state but not its visibility.
    connect(action, &QAction::changed, this, [this] { arrange(); });
    m_actionsLayout->addWidget(button);
    m_actions.append(action);
    m_buttons.append(button);
    arrange();
    return action;
}

QAction *AppBar::action(const QString &objectName) const
{
    for (auto *a : m_actions)
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

QToolButton *AppBar::button(const QString &objectName) const
{
    for (auto *b : m_buttons)
        if (b->objectName() == objectName)
            return b;
    return nullptr;
}

void AppBar::clearIconActions()
{
    // Both lists are emptied so that lookups, overflowActions() and arrange() no longer see the
    // removed actions.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    qDeleteAll(m_actions);
    m_actions.clear();
    arrange();
}

void AppBar::addTrailingWidget(QWidget *widget)
{
    m_trailingLayout->addWidget(widget);
    arrange();
}

QList<QAction *> AppBar::overflowActions() const
{
    QList<QAction *> result;
    int shown = 0;
    for (QAction *a : m_actions) {
        // Hidden actions take no slot; the first m_shownButtons visible ones are buttons and the
        // rest are returned.
        if (!a->isVisible())
            continue;
        if (shown++ >= m_shownButtons)
            result.append(a);
    }
    return result;
}

QCoro::Task<> AppBar::openOverflow()
{
    // The bar and each action may be destroyed while the menu is open; the guards turn null, so
    // nothing stale is touched afterwards.
    QPointer<AppBar> self(this);
    QList<QPointer<QAction>> actions;
    QList<MenuItem> items;
    for (QAction *a : overflowActions()) {
        actions.append(a);
        items.append(MenuItem{.text = a->text(), .objectName = a->objectName(), .enabled = a->isEnabled()});
    }
    if (items.isEmpty())
        co_return;
    const std::optional<int> chosen = co_await PopupMenu::choose(m_more, std::move(items));
    if (!self || !chosen)
        co_return;
    // value() yields a null pointer for an out-of-range index or a destroyed action, so nothing is
    // triggered in that case.
    if (QAction *a = actions.value(*chosen))
        a->trigger();
}

void AppBar::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
    arrange();
}

// Tests the explicit hidden flag, so the answer holds even while the bar itself is not shown.
bool AppBar::isBackVisible() const { return !m_back->isHidden(); }

// The room depends on the width, so each resize and the first show redo the layout.
void AppBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    arrange();
}

void AppBar::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    arrange();
}

void AppBar::arrange()
{
    // The sheet sizes the titles; measure them in that size.
    m_title->ensurePolished();
    m_subtitle->ensurePolished();
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    // Matches the titles layout's 8-pixel side margins.
    const int titleMargins = 16;
    int room = width() - margins.left() - margins.right() - titleMargins;
    if (!m_back->isHidden())
        room -= m_back->sizeHint().width() + spacing;
    for (int i = 0; i < m_trailingLayout->count(); ++i)
        if (QWidget *w = m_trailingLayout->itemAt(i)->widget(); w && !w->isHidden())
            room -= w->sizeHint().width() + spacing;

    const int titleNeed = std::max(m_title->fontMetrics().horizontalAdvance(m_titleText),
                                   m_subtitleText.isEmpty() ? 0 : m_subtitle->fontMetrics().horizontalAdvance(m_subtitleText));
    // keep caps what the title reserves, so a long title gives way to actions and is elided
    // instead.
    const int keep = std::min(titleNeed, kTitleRoom);
    const int step = kButton + kActionSpacing;
    int visible = 0;
    for (QAction *a : std::as_const(m_actions))
        visible += a->isVisible() ? 1 : 0;
    const int forActions = room - keep - spacing;
    const bool allFit = visible * step <= forActions;
    // Before the bar has a width (not yet shown), every action counts as shown.
    m_shownButtons = width() <= 0 || allFit ? visible : std::max(0, (forActions - step) / step);

    int shown = 0;
    for (qsizetype i = 0; i < m_actions.size(); ++i) {
        // m_buttons[i] belongs to m_actions[i]; setVisible is called only when the state differs.
        const bool on = m_actions[i]->isVisible() && shown < m_shownButtons;
        shown += on ? 1 : 0;
        if (m_buttons[i]->isVisibleTo(this) != on)
            m_buttons[i]->setVisible(on);
    }
    const bool overflow = shown < visible;
    if (m_more->isVisibleTo(this) != overflow)
        m_more->setVisible(overflow);

    // The titles get what is left after the shown buttons and, if any actions overflow, the "more"
    // button; in the example above that is 312 - 4 - 50 - 52 = 206.
    const int titleWidth = std::max(0, room - spacing - shown * step - (overflow ? kButton + spacing : 0));
    m_title->setText(m_title->fontMetrics().elidedText(m_titleText, Qt::ElideRight, titleWidth));
    m_subtitle->setText(m_subtitle->fontMetrics().elidedText(m_subtitleText, Qt::ElideRight, titleWidth));
}

} // namespace zendrel
