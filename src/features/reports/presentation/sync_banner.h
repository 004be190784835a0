#pragma once

#include "ui/banner.h"

namespace zendrel {

class DailyReport;

// The dark band over the form: where the report stands locally (left) and whether it was sent (right).
class SyncBanner : public Banner {
    Q_OBJECT
public:
    explicit SyncBanner(QWidget *parent = nullptr);

    void showReport(const DailyReport &report);
    QString stateText() const { return text(); }
    QString statusText() const { return tag(); }
};

} // namespace zendrel
