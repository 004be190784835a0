/*
 * Builds a foldable card: a header row with a round mark, a title and status column, optional
 * actions and a fold button, above a content widget. setOpen is the one path that changes the open
 * state. It shows or hides the content, swaps the fold icon and tooltip, and emits openChanged
 * only on a real change. Both the fold button and a click on the header (through the event filter)
 * toggle the card.
 */
#include "ui/collapsible_card.h"

#include "core/theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/round_mark.h"
#include "ui/typography.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace zendrel {

CollapsibleCard::CollapsibleCard(QWidget *content, bool open, QWidget *parent)
    : QFrame(parent), m_content(content), m_open(open)
{
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 10, 10);
    column->setSpacing(8);

    m_header = new QWidget(this);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    m_headerRow = new QHBoxLayout(m_header);
    m_headerRow->setContentsMargins(0, 0, 0, 0);
    m_headerRow->setSpacing(12);
    m_mark = new RoundMark(36, m_header);
    m_headerRow->addWidget(m_mark);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new QLabel(m_header);
    m_title->setProperty("role", "cardTitle");
    m_status = Typography::label({}, TextRole::Label, m_header);
    texts->addWidget(m_title);
    texts->addWidget(m_status);
    m_headerRow->addLayout(texts, 1);

    m_fold = Buttons::icon(IconName::ExpandMore, {}, QStringLiteral("fold"), m_header);
    connect(m_fold, &QToolButton::clicked, this, [this] { setOpen(!m_open); });
    m_headerRow->addWidget(m_fold);

    column->addWidget(m_header);
    // The content is reparented to the card, so the card owns it from here on.
    m_content->setParent(this);
    column->addWidget(m_content);
    // m_open already equals open here, so no openChanged is emitted during construction. The call
    // still sets the content's visibility and the fold icon.
    setOpen(open);
}

void CollapsibleCard::setTitle(const QString &title) { m_title->setText(title); }
QString CollapsibleCard::title() const { return m_title->text(); }

void CollapsibleCard::setStatus(const QString &text, const QColor &color)
{
    m_status->setText(text);
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::WindowText, color);
    m_status->setPalette(pal);
}

QString CollapsibleCard::status() const { return m_status->text(); }

QToolButton *CollapsibleCard::addHeaderAction(IconName icon, const QString &toolTip, const QString &objectName,
                                              const QColor &color)
{
    QToolButton *button = Buttons::icon(icon, toolTip, objectName, m_header);
    // The icon from Buttons::icon is replaced with one tinted in the caller's colour.
    button->setIcon(Icons::icon(icon, color));
    button->setAccessibleName(toolTip);
    // Each action is inserted just before the fold button, so actions line up in the order they
    // were added and the fold button stays last.
    m_headerRow->insertWidget(m_headerRow->indexOf(m_fold), button);
    return button;
}

void CollapsibleCard::setOpen(bool open)
{
    const bool changed = open != m_open;
    m_open = open;
    m_content->setVisible(open);
    m_fold->setIcon(Icons::icon(open ? IconName::ExpandLess : IconName::ExpandMore, AppTheme::light().onSurface));
    m_fold->setToolTip(open ? QStringLiteral("Plegar") : QStringLiteral("Desplegar"));
    if (changed)
        emit openChanged(open);
}

bool CollapsibleCard::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_header && e->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(e);
        // The filter sees only events delivered to the header itself. Releases taken by the
        // header's buttons don't arrive here, so the fold button doesn't toggle the card twice. A
        // release outside the header's rect is ignored, and a handled one is consumed.
        if (me->button() == Qt::LeftButton && m_header->rect().contains(me->position().toPoint())) {
            setOpen(!m_open);
            return true;
        }
    }
    return QFrame::eventFilter(watched, e);
}

} // namespace zendrel
