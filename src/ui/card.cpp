#include "ui/card.h"

#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace zendrel {

Card::Card(const QString &title, QWidget *parent) : QFrame(parent)
{
    setProperty("card", true);
    setProperty("tone", QStringLiteral("surface"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    m_title = new QLabel(title, this);
    m_title->setProperty("role", QStringLiteral("cardTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setVisible(!title.isEmpty());
    column->addWidget(m_title);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    column->addLayout(m_content);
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
    style()->unpolish(this);
    style()->polish(this);
    for (auto *child : findChildren<QWidget *>()) {
        style()->unpolish(child);
        style()->polish(child);
    }
}

void Card::addWidget(QWidget *widget, int stretch) { m_content->addWidget(widget, stretch); }

void Card::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Card::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_clickable && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        emit clicked();
        e->accept();
        return;
    }
    QFrame::mouseReleaseEvent(e);
}

} // namespace zendrel
