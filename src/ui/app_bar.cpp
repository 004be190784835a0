#include "ui/app_bar.h"

#include "core/theme/app_theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace zendrel {

namespace {
QToolButton *makeBarButton(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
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
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    QFont f = m_title->font();
    f.setWeight(QFont::DemiBold);
    m_title->setFont(f);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("appBarSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->hide();
    titles->addStretch();
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    titles->addStretch();
    row->addLayout(titles, 1);

    m_actionsLayout = new QHBoxLayout;
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(2);
    row->addLayout(m_actionsLayout);
}

void AppBar::setTitle(const QString &title) { m_title->setText(title); }
QString AppBar::title() const { return m_title->text(); }

void AppBar::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString AppBar::subtitle() const { return m_subtitle->text(); }

void AppBar::setTitleWeight(QFont::Weight weight)
{
    QFont f = m_title->font();
    f.setWeight(weight);
    m_title->setFont(f);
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
    connect(action, &QAction::changed, button, [button, action] { button->setVisible(action->isVisible()); });
    m_actionsLayout->addWidget(button);
    m_actions.append(action);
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
    for (int i = 0; i < m_actionsLayout->count(); ++i)
        if (auto *b = qobject_cast<QToolButton *>(m_actionsLayout->itemAt(i)->widget()))
            if (b->objectName() == objectName)
                return b;
    return nullptr;
}

void AppBar::clearIconActions()
{
    while (auto *item = m_actionsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    qDeleteAll(m_actions);
    m_actions.clear();
}

void AppBar::addTrailingWidget(QWidget *widget) { m_actionsLayout->addWidget(widget); }

void AppBar::setBackVisible(bool visible) { m_back->setVisible(visible); }
bool AppBar::isBackVisible() const { return !m_back->isHidden(); }

} // namespace zendrel
