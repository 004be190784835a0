#pragma once

#include "core/auth/access_roles.h"
#include "core/services/app_services.h"
#include "features/reports/domain/daily_report.h"
#include "ui/page.h"
#include "ui/popup_menu.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <exception>

class QVBoxLayout;

namespace zendrel {

class StatePanel;

// "Centro de sincronización": the sent reports that have not reached the backend, why their last
// push failed, and the ways out: push again, or settle a conflict with the cloud's version or
// (office and administrator) by overwriting it with the local one. Works on the store and the
// synchronisation services only; one action at a time.
class SyncCenterPage : public Page {
    Q_OBJECT
public:
    SyncCenterPage(AppServices &services, AccessProfile profile, QWidget *parent = nullptr);

    // A push failure that is a revision conflict, known by its text.
    static bool isConflict(const QString &syncError);
    // The conflict menu for a role: the cloud's version for everybody, keeping the local one only
    // for the office and administrators.
    static QList<MenuItem> conflictChoices(AppRole role);

    // Reads the store again (at most 8 seconds) and redraws; ends the busy state.
    QCoro::Task<> reload();
    QCoro::Task<> _retry(QString id);
    QCoro::Task<> _useCloud(QString id);
    QCoro::Task<> _keepLocal(QString id);
    // What every action ends with: its failure as a message, then the list read again.
    QCoro::Task<> _finishAction(std::exception_ptr failure);

    StatePanel *panel() const { return m_panel; }
    const QList<DailyReport> &pending() const { return m_pending; }
    bool isBusy() const { return m_busy; }

signals:
    // A load ended, shown or failed.
    void reloaded();

private:
    void showReports(QList<DailyReport> reports);
    QWidget *_card(const DailyReport &report);
    QCoro::Task<> _resolve(QString id, QWidget *anchor);
    void setBusy(bool busy);
    void act(QCoro::Task<> action);
    std::optional<DailyReport> local(const QString &id) const;

    AppServices &m_services;
    AccessProfile m_profile;
    StatePanel *m_panel;
    QVBoxLayout *m_list = nullptr;
    QList<DailyReport> m_pending;
    bool m_busy = false;
    bool m_loadedOnce = false;
    int m_loads = 0;
};

} // namespace zendrel
