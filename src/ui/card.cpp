/*
 * Builds a card frame: an outer column holds a title row (label plus optional actions) and a
 * content column. The tone is exposed as a dynamic "tone" property for the style sheet. setTone
 * and addTitleAction both rewrite the outer margins and spacing, so whichever is called last
 * decides them.
 */
#include "ui/card.h"

#include "ui/buttons.h"

#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zendrel {

Card::Card(const QString &title, QWidget *parent) : QFrame(parent)
{
    setProperty("card", true);
    setProperty("tone", QStringLiteral("surface"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(12);
    m_title = new QLabel(title, this);
    m_title->setProperty("role", QStringLiteral("cardTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    // An empty title hides the label, and setTitle keeps the same rule when the title changes
    // later.
    m_title->setVisible(!title.isEmpty());
    m_titleRow = new QHBoxLayout;
    m_titleRow->setContentsMargins(0, 0, 0, 0);
    m_titleRow->addWidget(m_title, 1);
    m_column->addLayout(m_titleRow);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    m_column->addLayout(m_content);
}

void Card::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

QString Card::title() const { return m_title->text(); }

void Card::setTone(Tone tone)
{
    m_tone = tone;
    const char *name = tone == Tone::Dark ? "dark" : tone == Tone::Warning ? "warning" : tone == Tone::Muted ? "muted" : "surface";
    setProperty("tone", QString::fromLatin1(name));
    // Rows end in a little room of their own, hence the shorter bottom of the dark card.
    const bool dark = tone == Tone::Dark;
    m_column->setContentsMargins(dark ? QMargins(20, 18, 20, 16) : QMargins(16, 16, 16, 16));
    m_column->setSpacing(dark ? 10 : 12);
    m_content->setSpacing(dark ? 10 : 12);
    style()->unpolish(this);
    style()->polish(this);
    // Descendants are re-polished as well, so rules that select them through the card's tone take
    // the new value.
    for (auto *child : findChildren<QWidget *>()) {
        style()->unpolish(child);
        style()->polish(child);
    }
}

void Card::addWidget(QWidget *widget, int stretch) { m_content->addWidget(widget, stretch); }

QToolButton *Card::addTitleAction(IconName icon, const QString &toolTip, const QString &objectName)
{
    QToolButton *button = Buttons::icon(icon, toolTip, objectName, this);
    button->setAccessibleName(toolTip);
    m_titleRow->addWidget(button);
    // These tighter margins replace those set by setTone; calling setTone afterwards restores the
    // tone's margins.
    m_column->setContentsMargins(14, 6, 6, 14);
    m_column->setSpacing(8);
    return button;
}

QFrame *Card::addDivider()
{
    auto *divider = new QFrame(this);
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    m_content->addWidget(divider);
    return divider;
}

void Card::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Card::mouseReleaseEvent(QMouseEvent *e)
{
    // Only a left-button release inside the card emits clicked. Releasing after dragging outside
    // the card does nothing, and releases that a child accepts never reach this handler.
    if (m_clickable && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        emit clicked();
        e->accept();
        return;
    }
    QFrame::mouseReleaseEvent(e);
}

} // namespace zendrel
