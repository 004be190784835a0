#pragma once

#include <QFrame>

class QLabel;

namespace zendrel {

class DailyReport;

// The dark band over the form: where the report stands locally (left) and whether it was sent (right).
class SyncBanner : public QFrame {
    Q_OBJECT
public:
    explicit SyncBanner(QWidget *parent = nullptr);

    void showReport(const DailyReport &report);
    QString stateText() const;
    QString statusText() const;

private:
    QLabel *m_state;
    QLabel *m_status;
};

} // namespace zendrel
