#include "ui/popup_menu.h"

#include "core/theme/app_theme.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zendrel {

namespace {
constexpr int kMinWidth = 160;
constexpr int kMaxWidth = 320;
// Distance kept from the window's edges.
constexpr int kMargin = 8;
} // namespace

PopupMenu::PopupMenu(QWidget *anchor, QList<MenuItem> items, QRect at) : Overlay(anchor), m_anchor(anchor), m_at(at)
{
    setObjectName(QStringLiteral("popupMenu"));

    QWidget *p = panel();
    p->setObjectName(QStringLiteral("menuPanel"));
    p->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(p);
    column->setContentsMargins(0, 6, 0, 6);
    auto *scroll = new QScrollArea(p);
    scroll->setObjectName(QStringLiteral("menuScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard moves between the choices, never onto the list around them.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_list = new QWidget;
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    const QColor iconColour = AppTheme::light().onSurfaceVariant;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QPushButton(items[i].text, m_list);
        b->setProperty("variant", QStringLiteral("menuItem"));
        b->setObjectName(items[i].objectName);
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setEnabled(items[i].enabled);
        if (items[i].icon != IconName::None) {
            b->setIcon(Icons::icon(items[i].icon, iconColour));
            b->setIconSize(QSize(24, 24));
        }
        connect(b, &QPushButton::clicked, this, [this, i] { finish(i); });
        b->installEventFilter(this);
        list->addWidget(b);
        m_items.append(b);
    }
    const auto first = std::find_if(m_items.begin(), m_items.end(), [](QPushButton *b) { return b->isEnabled(); });
    if (first != m_items.end())
        setInitialFocus(*first);
    scroll->setWidget(m_list);
    column->addWidget(scroll);
}

PopupMenu::~PopupMenu() = default;

QCoro::Task<std::optional<int>> PopupMenu::choose(QWidget *anchor, QList<MenuItem> items, QRect at)
{
    auto *menu = new PopupMenu(anchor, std::move(items), at);
    menu->open();
    const QVariant answer = co_await menu->result();
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toInt();
}

QList<PopupMenu *> PopupMenu::openMenus() { return openOf<PopupMenu>(); }

PopupMenu *PopupMenu::current() { return topOf<PopupMenu>(); }

QStringList PopupMenu::texts() const
{
    QStringList result;
    for (const QPushButton *b : m_items)
        result.append(b->text());
    return result;
}

QPushButton *PopupMenu::item(const QString &textOrName) const
{
    for (QPushButton *b : m_items)
        if (b->text() == textOrName || (!b->objectName().isEmpty() && b->objectName() == textOrName))
            return b;
    return nullptr;
}

bool PopupMenu::trigger(const QString &textOrName) { return pressButton(item(textOrName)); }

void PopupMenu::layoutPanel()
{
    // The anchor's place when the menu opened; it may move or go while the menu is open.
    if (m_anchor && m_anchor->isVisible()) {
        const QRect part = m_at.isEmpty() ? m_anchor->rect() : m_at;
        m_anchorRect = QRect(mapFromGlobal(m_anchor->mapToGlobal(part.topLeft())), part.size());
    }
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int w = std::clamp(panel()->sizeHint().width(), kMinWidth, std::min(kMaxWidth, area.width()));
    const int natural = m_list->sizeHint().height() + 12;
    const int below = area.bottom() - m_anchorRect.bottom();
    const int above = m_anchorRect.top() - area.top();
    const int h = std::min(natural, std::max({below, above, 0}) >= natural ? natural : area.height());
    // Under the anchor when it fits, else above it, else as much of the window as it needs.
    int y = below >= h ? m_anchorRect.bottom() + 1 : above >= h ? m_anchorRect.top() - h : area.top();
    // Its right edge on the anchor's when the anchor sits in the right half, so it never runs off.
    int x = m_anchorRect.center().x() > width() / 2 ? m_anchorRect.right() + 1 - w : m_anchorRect.left();
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - w));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - h));
    panel()->setGeometry(x, y, w, h);
}

void PopupMenu::paintEvent(QPaintEvent *)
{
    // No scrim: a menu belongs to what it opened from, which stays in full view.
}

bool PopupMenu::eventFilter(QObject *watched, QEvent *e)
{
    // On the items themselves: the list's scroll area would take Up and Down to scroll.
    auto *b = qobject_cast<QPushButton *>(watched);
    if (e->type() == QEvent::KeyPress && b && m_items.contains(b)) {
        switch (static_cast<QKeyEvent *>(e)->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            focusNextPrevChild(static_cast<QKeyEvent *>(e)->key() == Qt::Key_Down);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            b->click();
            return true;
        default:
            break;
        }
    }
    return Overlay::eventFilter(watched, e);
}

} // namespace zendrel
