#include "ui/label_value_row.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zendrel {

LabelValueRow::LabelValueRow(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);
    m_label = new QLabel(label, this);
    m_label->setProperty("role", QStringLiteral("rowLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_value = new QLabel(value, this);
    m_value->setProperty("role", QStringLiteral("rowValue"));
    m_value->setTextFormat(Qt::PlainText);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_label, 1);
    row->addWidget(m_value, 0);
}

QString LabelValueRow::label() const { return m_label->text(); }
QString LabelValueRow::value() const { return m_value->text(); }
void LabelValueRow::setLabel(const QString &label) { m_label->setText(label); }
void LabelValueRow::setValue(const QString &value) { m_value->setText(value); }

} // namespace zendrel
