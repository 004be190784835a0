/*
 * Draws the dark summary card of the form: the daily light mark and text, the crew's daily total,
 * then one label/value row per figure of this report. None of the shown text is cached. Every
 * changing piece registers an onRefresh callback that recomputes it from the host on each refresh,
 * with the light and total coming from previewDay() and the rows from report(). addRow evaluates
 * both of its functions once to build the row and again on every refresh.
 */
#include "features/reports/presentation/summary_card.h"

#include "core/theme/app_theme.h"
#include "features/reports/presentation/report_form_host.h"
#include "ui/card.h"
#include "ui/label_value_row.h"
#include "ui/round_mark.h"
#include "ui/typography.h"

#include <QBoxLayout>
#include <QLabel>

namespace zendrel {

namespace {
// Formats a figure with fmt and adds the metre suffix, as in "12 m".
QString metres(double value) { return fmt(value) + QStringLiteral(" m"); }
} // namespace

SummaryCard::SummaryCard(ReportFormHost &host, QWidget *parent) : FormPart(host, parent)
{
    const AppTheme &t = AppTheme::light();
    setObjectName(QStringLiteral("summary"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    auto *card = new Card({}, this);
    card->setTone(Card::Tone::Dark);
    outer->addWidget(card);

    card->addWidget(Typography::label(QStringLiteral("RESUMEN DEL PARTE"), TextRole::Overline, card, t.secondary));

    auto *lightRow = new QHBoxLayout;
    lightRow->setSpacing(12);
    m_mark = new RoundMark(30, card);
    m_mark->setRing(t.onPrimary);
    lightRow->addWidget(m_mark);
    m_light = Typography::label({}, TextRole::Headline, card);
    m_light->setObjectName(QStringLiteral("summaryLight"));
    lightRow->addWidget(m_light, 1);
    card->contentLayout()->addLayout(lightRow);

    m_total = Typography::label({}, TextRole::Body, card);
    m_total->setObjectName(QStringLiteral("summaryTotal"));
    m_total->setWordWrap(true);
    card->addWidget(m_total);
    card->addDivider();

    m_rows = new QWidget(card);
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    card->addWidget(m_rows);

    // The mark colour, the light name and the total come from one previewDay() call, so all three
    // describe the same day, including the crew's other sent reports.
    onRefresh([this] {
        const DailyProductivity day = this->host().previewDay();
        m_mark->setColors(AppTheme::light().lightColor(day.light()), AppTheme::light().onPrimary);
        m_light->setText(QStringLiteral("Semáforo diario ") + day.light());
        // The total is followed by the count of normal reports of that day, as in "Total diario 40
        // m · 3 partes de trabajo del grupo en esta fecha".
        m_total->setText(QStringLiteral("Total diario %1 m · %2 partes de trabajo del grupo en esta fecha")
                             .arg(fmt(day.totalMeters()))
                             .arg(day.normalReportCount()));
    });

    // Returns the host's report at each call, so every row function reads the current report
    // rather than one captured at construction.
    auto r = [this]() -> const DailyReport & { return this->host().report(); };
    // Turns a literal into a label function that always returns the same text, so fixed and
    // counted labels share addRow's signature. The text is decoded as UTF-8 for accented labels
    // such as "Reposición".
    auto fixed = [](const char *text) { return [t = QString::fromUtf8(text)] { return t; }; };
    addRow(QStringLiteral("trenches"), fixed("Zanjas"), [r] { return metres(r().trenchMeters()); });
    // The label itself carries a count. With 2 crossings it reads "Cruces (2)" and changes on
    // refresh when crossings are added or removed.
    addRow(QStringLiteral("crossings"), [r] { return QStringLiteral("Cruces (%1)").arg(r().crossings.size()); },
           [r] { return metres(r().crossingMeters()); });
    addRow(QStringLiteral("connections"), [r] { return QStringLiteral("Acometidas (%1)").arg(r().connections.size()); },
           [r] { return metres(r().connectionMeters()); });
    addRow(QStringLiteral("breaking"), fixed("Picado"), [r] { return metres(r().breakingMeters()); });
    addRow(QStringLiteral("restored"), fixed("Reposición"), [r] { return metres(r().restoredMeters()); });
    addRow(QStringLiteral("asphalt"), fixed("Asfalto reposición"), [r] { return metres(r().asphaltRestorationMeters()); });
    addRow(QStringLiteral("overwidth"), fixed("Sobreancho asfalto"), [r] { return metres(r().asphaltOverwidthMeters()); });
    addRow(QStringLiteral("personHours"), fixed("Horas-persona"), [r] { return fmt(r().personHours()) + QStringLiteral(" h"); });
    addRow(QStringLiteral("incidents"), fixed("Incidencias"), [r] { return QString::number(r().incidents.size()); });
    // The figure the crew is judged by stands out from the others.
    addRow(QStringLiteral("production"), fixed("Producción de este parte"), [r] { return metres(r().productiveMeters()); })
        ->setStrong(true);
}

LabelValueRow *SummaryCard::addRow(const QString &name, std::function<QString()> label, std::function<QString()> value)
{
    // Both functions run once here for the first text. The object names derive from name; for
    // example "trenches" gives "trenchesLabel" and "trenchesValue".
    auto *row = new LabelValueRow(label(), value(), m_rows);
    row->setObjectName(name);
    row->labelWidget()->setObjectName(name + QStringLiteral("Label"));
    row->valueWidget()->setObjectName(name + QStringLiteral("Value"));
    // Needs m_rows and its layout from the constructor. Rows appear in the order addRow is called.
    m_rows->layout()->addWidget(row);
    m_rowList.append(row);
    // The row pointer is captured raw; the row is a child of m_rows within this card.
    onRefresh([row, label = std::move(label), value = std::move(value)] {
        row->setLabel(label());
        row->setValue(value());
    });
    return row;
}

QString SummaryCard::lightText() const { return m_light->text(); }
QString SummaryCard::totalText() const { return m_total->text(); }
QColor SummaryCard::markColor() const { return m_mark->fill(); }

// Matches the full label currently shown, so a counted row needs its number, as in "Cruces (2)".
// The first match wins, and an empty string is returned when no label matches.
QString SummaryCard::rowValue(const QString &label) const
{
    for (const LabelValueRow *row : m_rowList) {
        if (row->label() == label)
            return row->value();
    }
    return {};
}

} // namespace zendrel
