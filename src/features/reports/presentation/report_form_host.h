#pragma once

#include "features/reports/domain/daily_productivity.h"
#include "features/reports/domain/daily_report.h"

#include <QCoro/QCoroTask>
#include <QStringList>

namespace zendrel {

// What the form needs of the editor around it. The form reads and writes the current report
// through report() at every use and keeps no copy of any value.
class ReportFormHost {
public:
    virtual ~ReportFormHost() = default;

    virtual DailyReport &report() = 0;
    // After every edit: marks the report as locally changed, stores the draft and redraws.
    virtual void changed() = 0;
    // The signed-in user is a worker: the crew code is theirs and not editable.
    virtual bool isWorker() const = 0;
    // The daily light of the report being edited, with the other sent reports of its crew and day.
    virtual DailyProductivity previewDay() = 0;
    // Photos or a video chosen by the user, copied into the report's media folder; empty when
    // cancelled or failed (the editor tells the user why).
    virtual QCoro::Task<QStringList> pickMedia() = 0;
};

} // namespace zendrel
