#pragma once

#include "features/reports/presentation/form_part.h"

#include <QColor>

class QLabel;

namespace zendrel {

class LabelValueRow;
class RoundMark;

// "RESUMEN DEL PARTE": the day's light with the crew's other sent reports, and this report's totals.
class SummaryCard : public FormPart {
    Q_OBJECT
public:
    explicit SummaryCard(ReportFormHost &host, QWidget *parent = nullptr);

    QString lightText() const;
    QString totalText() const;
    QColor markColor() const;
    // The value shown beside a row label ("Zanjas", "Cruces (2)", ...), or empty.
    QString rowValue(const QString &label) const;

private:
    LabelValueRow *addRow(const QString &name, std::function<QString()> label, std::function<QString()> value);

    QWidget *m_rows;
    QList<LabelValueRow *> m_rowList;
    RoundMark *m_mark;
    QLabel *m_light;
    QLabel *m_total;
};

} // namespace zendrel
