/*
 * Builds the productivity page from a list of reports handed in at construction. Only sent reports
 * count: they are summed into today, this week and this month cards, and listed as daily lights
 * per crew and day. figuresOf turns a period's reports into totals, an average over worked days
 * and a count per light colour; _period and _chip draw these figures, and _daily draws one list
 * row. The export actions pass the whole unfiltered list to the export service. Each action is
 * disabled while its own export runs, and stays disabled when there is no export service.
 */
#include "features/reports/presentation/productivity_page.h"

#include "common/clock.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/timeout.h"
#include "core/theme/app_theme.h"
#include "features/reports/data/report_export_service.h"
#include "features/reports/domain/productivity_rules.h"
#include "ui/app_bar.h"
#include "ui/card.h"
#include "ui/message_bar.h"
#include "ui/round_mark.h"
#include "ui/section_heading.h"
#include "ui/typography.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

namespace zendrel {

namespace {

constexpr int kBodyWidth = 760;

QString metres(double value) { return fmt(value) + QStringLiteral(" m"); }

// The distinct non-empty texts in the order met, joined by ", ".
QString distinctJoined(const QList<DailyReport> &reports, QString DailyReport::*field)
{
    // A linear contains keeps the first-met order: projects A, empty, B, A give "A, B".
    QStringList seen;
    for (const DailyReport &r : reports) {
        const QString &text = r.*field;
        if (!text.isEmpty() && !seen.contains(text))
            seen.append(text);
    }
    return seen.join(QStringLiteral(", "));
}

} // namespace

// The figures and rows are computed once here from the reports passed in, so the page does not
// follow later changes to those reports.
ProductivityPage::ProductivityPage(AppServices &services, QList<DailyReport> reports, QWidget *parent)
    : Page(parent), m_services(services), m_reports(std::move(reports))
{
    setObjectName(QStringLiteral("productivityPage"));
    setTitle(QStringLiteral("Mi productividad"));
    QAction *excel = appBar()->addIconAction(IconName::Table, QStringLiteral("Exportar Excel"), QStringLiteral("exportExcel"));
    QAction *pdf = appBar()->addIconAction(IconName::Print, QStringLiteral("Imprimir PDF"), QStringLiteral("printPdf"));
    excel->setEnabled(m_services.exports != nullptr);
    pdf->setEnabled(m_services.exports != nullptr);
    connect(excel, &QAction::triggered, this,
            [this, excel] { run(_shareExcel(), excel, QStringLiteral("No se pudo exportar a Excel")); });
    connect(pdf, &QAction::triggered, this,
            [this, pdf] { run(_printPdf(), pdf, QStringLiteral("No se pudo imprimir el PDF")); });

    // Reports whose isSent() is false are dropped before any figure is computed.
    QList<DailyReport> sent;
    for (const DailyReport &r : std::as_const(m_reports)) {
        if (r.isSent())
            sent.append(r);
    }
    // A period runs from its first day with no upper bound, so a sent report dated after today
    // still counts in each card.
    const auto from = [&sent](QDate first) {
        QList<DailyReport> inPeriod;
        for (const DailyReport &r : std::as_const(sent)) {
            if (r.workDate.localDay() >= first)
                inPeriod.append(r);
        }
        return inPeriod;
    };

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new SectionHeading(QStringLiteral("Semáforos y producción")));
    QLabel *note = Typography::label(
        QStringLiteral("Cada color representa un grupo y un día. Si existen varios partes, se usa la suma diaria."),
        TextRole::Body, body, AppTheme::light().onSurfaceVariant);
    note->setWordWrap(true);
    column->addWidget(note);
    // Worked out when the page is drawn: a page left open over midnight keeps its day.
    const PeriodStarts starts = periodStarts(Clock::today());
    column->addWidget(_period(QStringLiteral("HOY"), QStringLiteral("periodToday"), from(starts.today)));
    column->addWidget(_period(QStringLiteral("ESTA SEMANA"), QStringLiteral("periodWeek"), from(starts.week)));
    column->addWidget(_period(QStringLiteral("ESTE MES"), QStringLiteral("periodMonth"), from(starts.month)));
    column->addWidget(new SectionHeading(QStringLiteral("Semáforos diarios")));

    QList<ListItem> rows;
    // Walked back to front, so the list shows the groups in the reverse of the order group()
    // returns them.
    const QList<DailyProductivity> days = DailyProductivity::group(sent);
    for (auto day = days.crbegin(); day != days.crend(); ++day)
        rows.append(_daily(*day));
    m_dailyList = new ItemList(body);
    m_dailyList->setObjectName(QStringLiteral("dailyRows"));
    m_dailyList->setStrongTrailing(true);
    auto *model = new ListItemsModel(m_dailyList);
    model->setItems(std::move(rows));
    m_dailyList->setModel(model);
    // The page scrolls, not the list: it is as tall as its rows.
    m_dailyList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dailyList->setFixedHeight(m_dailyList->heightForRows(model->rowCount()));
    column->addWidget(m_dailyList);
    column->addStretch(1);

    setMaxBodyWidth(kBodyWidth);
    setBody(body);
}

ProductivityPage::PeriodStarts ProductivityPage::periodStarts(QDate today)
{
    // Weeks start on Monday (dayOfWeek 1): a Thursday (4) steps back 3 days. The month starts on
    // day 1 of today's month.
    return {today, today.addDays(-(today.dayOfWeek() - 1)), QDate(today.year(), today.month(), 1)};
}

// Totals and person-hours sum every report, and days counts crew-day groups. The daily average
// divides metres only over groups that are not no-work days. For example, groups of 120 m and 80 m
// plus one no-work day give 3 days and an average of 100 m.
ProductivityPage::PeriodFigures ProductivityPage::figuresOf(const QList<DailyReport> &sentOfPeriod)
{
    PeriodFigures f;
    f.reports = int(sentOfPeriod.size());
    for (const DailyReport &r : sentOfPeriod) {
        f.total += r.productiveMeters();
        f.personHours += r.personHours();
    }
    const QList<DailyProductivity> groups = DailyProductivity::group(sentOfPeriod);
    f.days = int(groups.size());
    double worked = 0;
    int workedDays = 0;
    for (const DailyProductivity &day : groups) {
        if (!day.noWorkDay()) {
            worked += day.totalMeters();
            ++workedDays;
        }
        // Each group adds one to exactly one colour; any light word other than green, yellow or
        // red counts as black.
        const QString &light = day.light();
        (light == kLightGreen ? f.green : light == kLightYellow ? f.amber : light == kLightRed ? f.red : f.black) += 1;
    }
    // Falls back to 0 when the period has no worked group, instead of dividing by zero.
    f.dailyAverage = workedDays > 0 ? worked / workedDays : 0;
    return f;
}

Card *ProductivityPage::_period(const QString &label, const QString &objectName, const QList<DailyReport> &sentOfPeriod)
{
    const AppTheme &t = AppTheme::light();
    const PeriodFigures f = figuresOf(sentOfPeriod);
    auto *card = new Card;
    card->setObjectName(objectName);
    card->setTone(Card::Tone::Dark);
    QLabel *caption = Typography::label(label, TextRole::Overline, card, t.secondary);
    caption->setObjectName(QStringLiteral("periodLabel"));
    card->addWidget(caption);
    QLabel *total = Typography::label(metres(f.total) + QStringLiteral(" totales"), TextRole::Figure, card);
    total->setObjectName(QStringLiteral("periodTotal"));
    card->addWidget(total);
    // Reads, for example, "3 días · 5 partes · Media diaria 100 m · 40 horas-persona".
    QLabel *counts = Typography::label(QStringLiteral("%1 días · %2 partes · Media diaria %3 · %4 horas-persona")
                                           .arg(QString::number(f.days), QString::number(f.reports),
                                                metres(f.dailyAverage), fmt(f.personHours)),
                                       TextRole::Body, card, t.onPrimaryMuted);
    counts->setObjectName(QStringLiteral("periodCounts"));
    counts->setWordWrap(true);
    card->addWidget(counts);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(20);
    chips->addWidget(_chip(t.lightGreen, f.green, QStringLiteral("chipVerde")));
    chips->addWidget(_chip(t.lightAmber, f.amber, QStringLiteral("chipAmarillo")));
    chips->addWidget(_chip(t.lightRed, f.red, QStringLiteral("chipRojo")));
    chips->addWidget(_chip(t.lightBlack, f.black, QStringLiteral("chipNegro")));
    chips->addStretch(1);
    card->contentLayout()->addLayout(chips);
    return card;
}

QWidget *ProductivityPage::_chip(const QColor &color, int count, const QString &objectName)
{
    auto *chip = new QWidget;
    chip->setObjectName(objectName);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *dot = new RoundMark(14, chip);
    dot->setColors(color, color);
    // A black dot stays visible on the dark card.
    dot->setRing(AppTheme::light().onPrimary);
    row->addWidget(dot);
    QLabel *number = Typography::label(QString::number(count), TextRole::Strong, chip);
    number->setObjectName(QStringLiteral("chipCount"));
    row->addWidget(number);
    return chip;
}

// One row per crew-day group. The title holds the crew, the unpadded day/month/year and the light
// word. The subtitle holds the report count, the distinct projects and DPs, the total the colour
// is based on and the per-report average.
ListItem ProductivityPage::_daily(const DailyProductivity &day)
{
    ListItem item;
    const QDate d = day.date();
    item.title = QStringLiteral("%1 · %2/%3/%4 · %5")
                     .arg(day.crewCode(), QString::number(d.day()), QString::number(d.month()), QString::number(d.year()),
                          day.light());
    QString text = QStringLiteral("%1 partes · %2")
                       .arg(QString::number(day.reports().size()), distinctJoined(day.reports(), &DailyReport::project));
    const QString dps = distinctJoined(day.reports(), &DailyReport::dp);
    // The DP part is left out when no report of the day has one, so no empty separator shows.
    if (!dps.isEmpty())
        text += QStringLiteral(" · ") + dps;
    text += QStringLiteral("\nTotal usado para el color %1 · Media por parte %2").arg(metres(day.totalMeters()), metres(day.averageMeters()));
    item.subtitle = text;
    item.markColor = AppTheme::light().lightColor(day.light());
    item.trailing = metres(day.totalMeters());
    return item;
}

void ProductivityPage::run(QCoro::Task<> task, QAction *action, const QString &whatFailed)
{
    // One export of a kind at a time; the action comes back when it ends.
    action->setEnabled(false);
    // The wrapper re-enables the action after success and after failure, then rethrows so the
    // handler below still shows the message. QPointer keeps it from touching an action already
    // destroyed with the page.
    startDetached(
        [](QCoro::Task<> t, QPointer<QAction> a) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                if (a)
                    a->setEnabled(true);
                throw;
            }
            if (a)
                a->setEnabled(true);
        }(std::move(task), QPointer<QAction>(action)),
        [guard = this->guard(), whatFailed](std::exception_ptr e) {
            if (Page *page = guard.page())
                MessageBar::showMessage(page, whatFailed + QStringLiteral(": ") + errorText(e));
        });
}

// Gives the export service a way to find the page when a dialog opens, rather than a stored
// pointer; a closed page yields null.
DialogOwner ProductivityPage::dialogOwner() const
{
    return [guard = guard()]() -> QWidget * { return guard.page(); };
}

QCoro::Task<> ProductivityPage::_shareExcel()
{
    // Copying the shared_ptr keeps the service alive across the await, even if m_services.exports
    // is reset meanwhile.
    const std::shared_ptr<ReportExportService> exports = m_services.exports;
    if (!exports)
        co_return;
    DialogOwner owner = dialogOwner();
    // Exports every report passed to the page, unsent ones included, unlike the figures shown on
    // screen.
    co_await exports->shareExcel(m_reports, std::nullopt, std::move(owner));
}

QCoro::Task<> ProductivityPage::_printPdf()
{
    const std::shared_ptr<ReportExportService> exports = m_services.exports;
    if (!exports)
        co_return;
    DialogOwner owner = dialogOwner();
    co_await exports->printPdf(m_reports, std::nullopt, std::move(owner));
}

} // namespace zendrel
