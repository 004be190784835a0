#pragma once

#include "features/reports/presentation/form_part.h"

#include <QCoro/QCoroTask>
#include <QDate>

namespace zendrel {

// "01 Datos de la jornada": kind of day, crew, project, DP, work date and workers.
class DaySection : public FormPart {
    Q_OBJECT
public:
    explicit DaySection(ReportFormHost &host, QWidget *parent = nullptr);

    // Days the work date may take.
    static QDate firstWorkDate() { return {2020, 1, 1}; }
    static QDate lastWorkDate() { return {2035, 1, 1}; }

    // The date line opens the picker; tests call it to reach the picker's bounds.
    QCoro::Task<> pickWorkDate();

private:
    void buildWorkDate(QBoxLayout *into);
    void buildWorkers(QBoxLayout *into);
};

} // namespace zendrel
