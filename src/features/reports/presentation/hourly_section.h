#pragma once

#include "features/reports/presentation/entry_section.h"

namespace zendrel {

// "06 Trabajos por horas": people are whole; the person-hours follow as typed.
class HourlySection : public ListSection<HourlyWork> {
    Q_OBJECT
public:
    explicit HourlySection(ReportFormHost &host, QWidget *parent = nullptr);

    // The number typed for "Número de personas", rounded half away from zero.
    static double readPeople(const QString &text);

protected:
    QList<HourlyWork> &entries() override;
    HourlyWork newEntry() override;
    void buildEntry(FormPart *body, QVBoxLayout *layout, const QString &id) override;
};

} // namespace zendrel
