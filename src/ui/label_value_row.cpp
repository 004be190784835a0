/*
 * Builds a two-label row in a horizontal layout: the label takes the spare width and wraps, while
 * the value keeps its natural width at the right edge. setStrong switches both fonts together and
 * re-polishes each label, so style rules keyed on the strong property apply.
 */
#include "ui/label_value_row.h"

#include "ui/typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace zendrel {

LabelValueRow::LabelValueRow(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);
    m_label = new QLabel(label, this);
    m_label->setProperty("role", QStringLiteral("rowLabel"));
    // With plain text, markup characters in a label are shown literally rather than read as rich
    // text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    Typography::apply(m_label, TextRole::BodyLarge);
    m_value = new QLabel(value, this);
    Typography::apply(m_value, TextRole::Strong);
    m_value->setProperty("role", QStringLiteral("rowValue"));
    m_value->setTextFormat(Qt::PlainText);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label gets stretch 1 and the value 0, so extra width goes to the label and the value
    // stays at its size hint.
    row->addWidget(m_label, 1);
    row->addWidget(m_value, 0);
}

void LabelValueRow::setStrong(bool strong)
{
    m_strong = strong;
    for (QLabel *part : {m_label, m_value}) {
        // A strong row sets both parts to TitleLarge. A normal row gives each part back the role
        // it was built with.
        part->setFont(AppTheme::font(strong ? TextRole::TitleLarge : part == m_label ? TextRole::BodyLarge : TextRole::Strong,
                                     part->font()));
        part->setProperty("strong", strong);
        // Unpolish then polish makes the style re-read rules that depend on the strong property;
        // setting the property alone does not restyle the widget.
        part->style()->unpolish(part);
        part->style()->polish(part);
    }
}

QString LabelValueRow::label() const { return m_label->text(); }
QString LabelValueRow::value() const { return m_value->text(); }
void LabelValueRow::setLabel(const QString &label) { m_label->setText(label); }
void LabelValueRow::setValue(const QString &value) { m_value->setText(value); }

} // namespace zendrel
