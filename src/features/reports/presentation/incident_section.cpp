/*
 * Builds the editor for the report's incident entries: the affected service from a fixed list, a
 * location, a description and a button that attaches picked media as evidence. Picking goes
 * through the host asynchronously, so the evidence coroutine checks again that the section still
 * exists and the same report is open before it appends paths and reports the change.
 */
#include "features/reports/presentation/incident_section.h"

#include "common/failures.h"
#include "common/uuid.h"
#include "features/reports/presentation/report_choices.h"
#include "common/timeout.h"
#include "ui/buttons.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace zendrel {

IncidentSection::IncidentSection(ReportFormHost &host, QWidget *parent)
    : ListSection<Incident>(host, QStringLiteral("08"), QStringLiteral("Roturas e incidencias"),
                            QStringLiteral("Incidencia"), parent)
{
}

QList<Incident> &IncidentSection::entries() { return host().report().incidents; }

Incident IncidentSection::newEntry()
{
    Incident i;
    i.id = newUuid();
    return i;
}

void IncidentSection::buildEntry(FormPart *body, QVBoxLayout *layout, const QString &id)
{
    const EntryRef<Incident> r = ref(id);
    body->addDropDown(layout, QStringLiteral("Servicio afectado"), r.get(&Incident::service), report_choices::services,
                r.set(&Incident::service));
    body->addText(layout, QStringLiteral("Ubicación aproximada"), r.get(&Incident::location), r.set(&Incident::location));
    body->addText(layout, QStringLiteral("Descripción detallada"), r.get(&Incident::description),
                r.set(&Incident::description), 4);
    auto *evidence = Buttons::create(QStringLiteral("Pruebas de la incidencia"), ButtonStyle::Outlined,
                                     IconName::PhotoLibrary, body);
    evidence->setObjectName(QStringLiteral("incidentEvidence"));
    layout->addWidget(evidence, 0, Qt::AlignLeft);
    // Captures the incident id rather than a pointer, because the entry may be removed or the list
    // reallocated before the click. Failures of the detached task are recorded under the report
    // editor area.
    connect(evidence, &QPushButton::clicked, this, [this, id] {
        startDetached(addEvidence(id), recordIn(area::reportEditor));
    });
}

QCoro::Task<> IncidentSection::addEvidence(QString incidentId)
{
    // Lets the coroutine tell whether the section was destroyed while the picker was awaited, so
    // that `this` is not touched afterwards.
    QPointer<IncidentSection> self(this);
    const QString reportId = host().report().id;
    const QStringList paths = co_await host().pickMedia();
    // The form may have been rebuilt for another report, or the incident deleted, meanwhile.
    if (!self || paths.isEmpty() || host().report().id != reportId)
        co_return;
    // Looked up again by id after the await, so an incident deleted meanwhile simply gets nothing.
    if (Incident *incident = findEntry(entries(), incidentId)) {
        incident->files.append(paths);
        host().changed();
    }
}

} // namespace zendrel
