#pragma once

#include "features/reports/presentation/entry_section.h"

namespace zendrel {

// "04 Acometidas": customer connections with their sub-sections ("Subtramo"), or, when the
// connection was not made, whether a ball already exists and a remark.
class ConnectionSection : public ListSection<ConnectionWork> {
    Q_OBJECT
public:
    explicit ConnectionSection(ReportFormHost &host, QWidget *parent = nullptr);

protected:
    QList<ConnectionWork> &entries() override;
    ConnectionWork newEntry() override;
    void buildEntry(FormPart *body, QVBoxLayout *layout, const QString &id) override;

private:
    QWidget *buildSegment(const QString &connectionId, const QString &segmentId);
};

} // namespace zendrel
