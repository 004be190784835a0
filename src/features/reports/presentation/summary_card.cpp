#include "features/reports/presentation/summary_card.h"

#include "features/reports/domain/productivity_rules.h"
#include "core/theme/app_theme.h"
#include "features/reports/presentation/report_form_host.h"
#include "features/reports/presentation/round_mark.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace zendrel {

namespace {
const QColor kAmber(0xF5, 0xA6, 0x23);
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kGreen(0x43, 0xA0, 0x47);
const QColor kMuted(0xC9, 0xD6, 0xCF);

QString metres(double value) { return fmt(value) + QStringLiteral(" m"); }
} // namespace

QColor SummaryCard::lightColor(const QString &light)
{
    if (light == kLightGreen)
        return kGreen;
    if (light == kLightYellow)
        return kAmber;
    if (light == kLightRed)
        return kRed;
    return Qt::black;
}

SummaryCard::SummaryCard(ReportFormHost &host, QWidget *parent) : FormPart(host, parent)
{
    setObjectName(QStringLiteral("summary"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    auto *card = new QFrame(this);
    card->setProperty("card", true);
    card->setProperty("tone", "dark");
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(10);

    auto *caption = new QLabel(QStringLiteral("RESUMEN DEL PARTE"), card);
    QFont cf = caption->font();
    cf.setPixelSize(13);
    cf.setBold(true);
    cf.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    caption->setFont(cf);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondary.name()));
    column->addWidget(caption);

    auto *lightRow = new QHBoxLayout;
    lightRow->setSpacing(12);
    m_mark = new RoundMark(30, card);
    m_mark->setRing(QColor(255, 255, 255));
    lightRow->addWidget(m_mark);
    m_light = new QLabel(card);
    m_light->setObjectName(QStringLiteral("summaryLight"));
    QFont lf = m_light->font();
    lf.setPixelSize(22);
    lf.setWeight(QFont::ExtraBold);
    m_light->setFont(lf);
    lightRow->addWidget(m_light, 1);
    column->addLayout(lightRow);

    m_total = new QLabel(card);
    m_total->setObjectName(QStringLiteral("summaryTotal"));
    m_total->setWordWrap(true);
    QFont tf = m_total->font();
    tf.setPixelSize(15);
    m_total->setFont(tf);
    column->addWidget(m_total);

    auto *divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 60);"));
    column->addWidget(divider);

    m_rows = new QWidget(card);
    auto *grid = new QGridLayout(m_rows);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    column->addWidget(m_rows);

    onRefresh([this] {
        const DailyProductivity day = this->host().previewDay();
        m_mark->setColors(lightColor(day.light()), Qt::white);
        m_light->setText(QStringLiteral("Semáforo diario ") + day.light());
        m_total->setText(QStringLiteral("Total diario %1 m · %2 partes de trabajo del grupo en esta fecha")
                             .arg(fmt(day.totalMeters()))
                             .arg(day.normalReportCount()));
    });

    auto r = [this]() -> const DailyReport & { return this->host().report(); };
    auto fixed = [](const char *text) { return [t = QString::fromUtf8(text)] { return t; }; };
    addRow(QStringLiteral("trenches"), fixed("Zanjas"), [r] { return metres(r().trenchMeters()); });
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
    addRow(QStringLiteral("production"), fixed("Producción de este parte"), [r] { return metres(r().productiveMeters()); });
}

void SummaryCard::addRow(const QString &name, std::function<QString()> label, std::function<QString()> value)
{
    auto *grid = static_cast<QGridLayout *>(m_rows->layout());
    const int row = grid->rowCount();
    auto *left = new QLabel(m_rows);
    left->setObjectName(name + QStringLiteral("Label"));
    auto *right = new QLabel(m_rows);
    right->setObjectName(name + QStringLiteral("Value"));
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = left->font();
    f.setPixelSize(16);
    left->setFont(f);
    f.setBold(true);
    right->setFont(f);
    const bool production = name == QStringLiteral("production");
    if (production) {
        // The figure the crew is judged by stands out from the others.
        f.setPixelSize(18);
        left->setFont(f);
        right->setFont(f);
        left->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondary.name()));
        right->setStyleSheet(left->styleSheet());
    } else {
        left->setStyleSheet(QStringLiteral("color: %1;").arg(kMuted.name()));
    }
    grid->addWidget(left, row, 0);
    grid->addWidget(right, row, 1);
    onRefresh([left, right, label = std::move(label), value = std::move(value)] {
        left->setText(label());
        right->setText(value());
    });
}

QString SummaryCard::lightText() const { return m_light->text(); }
QString SummaryCard::totalText() const { return m_total->text(); }
QColor SummaryCard::markColor() const { return m_mark->fill(); }

QString SummaryCard::rowValue(const QString &label) const
{
    const auto *grid = static_cast<QGridLayout *>(m_rows->layout());
    for (int row = 0; row < grid->rowCount(); ++row) {
        auto *left = qobject_cast<QLabel *>(grid->itemAtPosition(row, 0) ? grid->itemAtPosition(row, 0)->widget() : nullptr);
        auto *right = qobject_cast<QLabel *>(grid->itemAtPosition(row, 1) ? grid->itemAtPosition(row, 1)->widget() : nullptr);
        if (left && right && left->text() == label)
            return right->text();
    }
    return {};
}

} // namespace zendrel
