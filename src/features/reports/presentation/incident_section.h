#pragma once

#include "features/reports/presentation/entry_section.h"

#include <QCoro/QCoroTask>

namespace zendrel {

// "08 Roturas e incidencias": damaged services, with photos as evidence.
class IncidentSection : public ListSection<Incident> {
    Q_OBJECT
public:
    explicit IncidentSection(ReportFormHost &host, QWidget *parent = nullptr);

protected:
    QList<Incident> &entries() override;
    Incident newEntry() override;
    void buildEntry(FormPart *body, QVBoxLayout *layout, const QString &id) override;

private:
    QCoro::Task<> addEvidence(QString incidentId);
};

} // namespace zendrel
