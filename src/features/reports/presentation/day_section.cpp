/*
 * Builds the first section of the report form: a segmented choice of the kind of day, a remark
 * panel for non-working days, and the crew, project, DP, work date and worker-count fields for a
 * normal day. Each field reads from and writes to host().report() through getter and setter
 * lambdas, so the widgets keep no copy of the data. The onRefresh and showWhen callbacks read the
 * report again on each refresh. Changes to the day type and the work date call host().changed()
 * directly.
 */
#include "features/reports/presentation/day_section.h"

#include "common/failures.h"
#include "common/timeout.h"
#include "features/reports/presentation/report_form_host.h"
#include "ui/card.h"
#include "ui/date_picker.h"
#include "ui/segmented_button.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace zendrel {

namespace {
// Upper bound on the worker count. The day-type switch and the minus step enforce it; the plus
// step does not check it.
constexpr std::int64_t kMostWorkers = 99;
} // namespace

DaySection::DaySection(ReportFormHost &host, QWidget *parent) : FormPart(host, parent)
{
    setObjectName(QStringLiteral("section-01"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    addHeading(column, QStringLiteral("01"), QStringLiteral("Datos de la jornada"));

    auto *card = new Card({}, this);
    QVBoxLayout *inside = card->contentLayout();
    inside->setSpacing(14);
    column->addWidget(card);

    QStringList dayLabels;
    for (WorkdayType type : kWorkdayTypes)
        dayLabels.append(label(type));
    auto *dayType = new SegmentedButton(dayLabels, false, card);
    dayType->setObjectName(QStringLiteral("dayType"));
    inside->addWidget(dayType);
    // An index outside kWorkdayTypes, such as -1, is ignored. The worker count follows the day
    // type: switching to normal with 0 workers clamps to 1, a count of 150 comes back to 99, and
    // any other kind of day sets 0.
    connect(dayType, &SegmentedButton::selectionChanged, this, [this](int index) {
        if (index < 0 || index >= int(kWorkdayTypes.size()))
            return;
        DailyReport &r = this->host().report();
        r.dayType = kWorkdayTypes[size_t(index)];
        // Nobody works on a rain or holiday day; back at work the crew is at least one.
        r.workers = r.dayType == WorkdayType::normal ? std::clamp<std::int64_t>(r.workers, 1, kMostWorkers) : 0;
        this->host().changed();
    });
    // Brings the button back in line with the report on every refresh, so a report loaded or
    // replaced elsewhere shows its own day type. The index is compared first so an unchanged
    // selection is not set again.
    onRefresh([this, dayType] {
        const auto at = std::find(kWorkdayTypes.begin(), kWorkdayTypes.end(), this->host().report().dayType);
        const int index = int(at - kWorkdayTypes.begin());
        if (dayType->selectedIndex() != index)
            dayType->setSelectedIndex(index);
    });
    // Both panels share this predicate with opposite senses: the remark panel uses its negation
    // and the working-day panel uses it directly.
    auto isNormal = [this] { return this->host().report().dayType == WorkdayType::normal; };

    // Rain or holiday: only a remark.
    auto *noWork = new QWidget(card);
    auto *noWorkLayout = new QVBoxLayout(noWork);
    noWorkLayout->setContentsMargins(0, 0, 0, 0);
    addText(
        noWorkLayout, QStringLiteral("Observaciones"), [this] { return this->host().report().noWorkNote; },
        [this](const QString &text) { this->host().report().noWorkNote = text; });
    inside->addWidget(noWork);
    showWhen(noWork, [isNormal] { return !isNormal(); });

    // A working day.
    auto *work = new QWidget(card);
    work->setObjectName(QStringLiteral("workdayFields"));
    auto *workLayout = new QVBoxLayout(work);
    workLayout->setContentsMargins(0, 0, 0, 0);
    workLayout->setSpacing(14);
    inside->addWidget(work);
    showWhen(work, isNormal);

    // Read once at construction, so whether the crew field is editable does not change while this
    // section exists.
    if (host.isWorker()) {
        // A worker's crew comes from their profile; they cannot file for another crew.
        addReadOnly(workLayout, QStringLiteral("Número de grupo"), IconName::People,
                    [this] { return this->host().report().crewCode; })
            ->setObjectName(QStringLiteral("crewCode"));
    } else {
        addText(
            workLayout, QStringLiteral("Número de grupo"), [this] { return this->host().report().crewCode; },
            [this](const QString &text) { this->host().report().crewCode = text; });
    }

    // Project and DP share one row.
    QBoxLayout *place = sideBySide(workLayout);
    addText(
        place, QStringLiteral("Proyecto"), [this] { return this->host().report().project; },
        [this](const QString &text) { this->host().report().project = text; });
    addText(
        place, QStringLiteral("Número de DP"), [this] { return this->host().report().dp; },
        [this](const QString &text) { this->host().report().dp = text; });

    // The date and worker rows go after the project row, inside the working-day panel, so they
    // hide with it on rain or holiday days.
    buildWorkDate(workLayout);
    buildWorkers(workLayout);
}

// The button text is rebuilt from the report each time, using the local day formatted as
// dd/MM/yyyy. A click starts the picker detached; its failures are recorded under the
// report-editor area and are not shown to the user.
void DaySection::buildWorkDate(QBoxLayout *into)
{
    QPushButton *date = addPicker(into, QStringLiteral("Fecha real del trabajo"), IconName::Calendar,
                                  [this] { return host().report().workDate.localDay().toString(QStringLiteral("dd/MM/yyyy")); });
    date->setObjectName(QStringLiteral("workDate"));
    date->setToolTip(QStringLiteral("Cambiar la fecha"));
    connect(date, &QPushButton::clicked, this, [this] { startDetached(pickWorkDate(), recordIn(area::reportEditor)); });
}

// The report id is captured before the dialog opens. After it closes, nothing changes if the
// section is gone, the user cancelled, or a different report was loaded meanwhile. The picker
// opens on the current work date, limited to firstWorkDate..lastWorkDate.
QCoro::Task<> DaySection::pickWorkDate()
{
    QPointer<DaySection> self(this);
    const QString reportId = host().report().id;
    DatePickerOptions options;
    options.initialDate = host().report().workDate.localDay();
    options.firstDate = firstWorkDate();
    options.lastDate = lastWorkDate();
    const std::optional<QDate> day = co_await DatePicker::pick(this, options);
    if (!self || !day || host().report().id != reportId)
        co_return;
    host().report().workDate = DateTime::fromLocalDate(*day);
    host().changed();
}

// Minus computes workers-1 and clamps it to [1, kMostWorkers]: 1 stays 1, and 150 drops straight
// to 99. Plus adds one with no bound.
void DaySection::buildWorkers(QBoxLayout *into)
{
    addStepper(
        into, QStringLiteral("Trabajadores presentes"), QStringLiteral("workers"),
        [this] { return QString::number(host().report().workers); },
        [this](int step) {
            DailyReport &r = host().report();
            // No upper limit on plus: minus brings any count back into range.
            r.workers = step < 0 ? std::clamp<std::int64_t>(r.workers - 1, 1, kMostWorkers) : r.workers + 1;
        },
        QStringLiteral("Un trabajador menos"), QStringLiteral("Un trabajador más"));
}


} // namespace zendrel
