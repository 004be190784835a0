/*
 * Stacks the report editor in one column: the day section, then a container for every work
 * section, then the summary card. refresh reads the host's current report into each part, and
 * hides the work container when the day is not a normal workday.
 */
#include "features/reports/presentation/report_form.h"

#include "features/reports/presentation/asphalt_section.h"
#include "features/reports/presentation/connection_section.h"
#include "features/reports/presentation/day_section.h"
#include "features/reports/presentation/dig_section.h"
#include "features/reports/presentation/hourly_section.h"
#include "features/reports/presentation/incident_section.h"
#include "features/reports/presentation/other_work_section.h"
#include "features/reports/presentation/summary_card.h"

#include <QBoxLayout>

namespace zendrel {

ReportForm::ReportForm(ReportFormHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("reportForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);

    m_day = new DaySection(host, this);
    column->addWidget(m_day);

    m_work = new QWidget(this);
    m_work->setObjectName(QStringLiteral("workSections"));
    auto *work = new QVBoxLayout(m_work);
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(28);
    // This order sets both the layout and the refresh order. Incidents are appended after the
    // other-work section, so they sit below it yet are still refreshed as an entry section.
    m_entrySections = {new DigSection(host, DigSection::Kind::trenches, m_work),
                       new DigSection(host, DigSection::Kind::crossings, m_work), new ConnectionSection(host, m_work),
                       new AsphaltSection(host, m_work), new HourlySection(host, m_work)};
    for (EntrySection *section : std::as_const(m_entrySections))
        work->addWidget(section);
    m_other = new OtherWorkSection(host, m_work);
    work->addWidget(m_other);
    auto *incidents = new IncidentSection(host, m_work);
    m_entrySections.append(incidents);
    work->addWidget(incidents);
    column->addWidget(m_work);

    m_summary = new SummaryCard(host, this);
    column->addWidget(m_summary);
    // An initial refresh makes the widgets show the report before any change arrives.
    refresh();
}

void ReportForm::refresh()
{
    m_day->refresh();
    // Another kind of day hides the work sections but keeps their entries in the report.
    const bool working = m_host.report().dayType == WorkdayType::normal;
    // The visibility is changed only when it differs, which avoids redundant show and hide calls.
    if (m_work->isVisibleTo(this) != working)
        m_work->setVisible(working);
    // Hidden sections are not refreshed; they catch up on the first refresh after the day becomes
    // normal again.
    if (working) {
        for (EntrySection *section : std::as_const(m_entrySections))
            section->refresh();
        m_other->refresh();
    }
    m_summary->refresh();
}

// Compares object names, so number "3" matches "section-3"; returns null when no section matches.
EntrySection *ReportForm::entrySection(const QString &number) const
{
    for (EntrySection *section : m_entrySections) {
        if (section->objectName() == QStringLiteral("section-") + number)
            return section;
    }
    return nullptr;
}

} // namespace zendrel
