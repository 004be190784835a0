/*
 * Lays out a heading row: a number label hidden when the number is empty, a wrapping plain-text
 * title taking the remaining width, and, on request, a 48px round add button appended at the end.
 */
#include "ui/section_heading.h"

#include "ui/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace zendrel {

SectionHeading::SectionHeading(const QString &title, const QString &number, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 4);
    row->setSpacing(12);
    m_number = new QLabel(number, this);
    m_number->setProperty("role", QStringLiteral("sectionNumber"));
    m_number->setAlignment(Qt::AlignCenter);
    // The label exists even when hidden, so number() returns an empty string rather than failing.
    m_number->setVisible(!number.isEmpty());
    row->addWidget(m_number);
    m_title = new QLabel(title, this);
    m_title->setProperty("role", QStringLiteral("sectionTitle"));
    // Plain text, so markup in a title is shown as typed.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);
}

QString SectionHeading::title() const { return m_title->text(); }
QString SectionHeading::number() const { return m_number->text(); }

QToolButton *SectionHeading::addButton(const QString &toolTip, IconName icon)
{
    // Later calls return the first button; their tooltip and icon are ignored.
    if (m_add)
        return m_add;
    m_add = Buttons::round(icon, toolTip, QStringLiteral("sectionAddButton"), 48, this);
    layout()->addWidget(m_add);
    return m_add;
}

} // namespace zendrel
