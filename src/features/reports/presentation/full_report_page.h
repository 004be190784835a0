#pragma once

#include "core/auth/access_roles.h"
#include "features/reports/domain/daily_productivity.h"
#include "core/services/app_services.h"
#include "features/reports/data/local_report_store.h"
#include "features/reports/domain/daily_report.h"
#include "features/reports/presentation/report_form_host.h"
#include "ui/page.h"

#include <QCoro/QCoroTask>
#include <QHash>

#include <memory>
#include <optional>

class QAction;
class QPushButton;
class QVBoxLayout;

namespace zendrel {

class ReportForm;
class SyncBanner;
enum class Screen;

// The report editor and home screen of every role. Without a profile it is the local mode.
// It keeps one report open (the current report), stores it as the draft after every edit,
// sends it, and opens the other screens from its title bar.
class FullReportPage : public Page, public ReportFormHost {
    Q_OBJECT
public:
    // Without a profile it is the local mode. The cloud is used when a profile is given and the
    // services hold a backend.
    explicit FullReportPage(AppServices &services, std::optional<AccessProfile> profile = std::nullopt,
                            QWidget *parent = nullptr);
    ~FullReportPage() override;

    // A new report: a fresh id, DP "DP-", the given project and now as work date; the rest at
    // the record's defaults.
    static DailyReport fresh(const QString &project = {});
    // The colour of the summary's mark for a light word.
    static QColor _light(const QString &light);

    const std::optional<AccessProfile> &profile() const { return m_profile; }
    LocalReportStore &store() { return m_services.store; }
    bool loading() const { return m_loading; }
    const DailyReport &currentReport() const { return m_current; }
    // All stored reports as last read, in the store's order.
    const QList<DailyReport> &reports() const { return m_reports; }
    ReportForm *form() const { return m_form; }
    SyncBanner *banner() const { return m_banner; }

    bool isWorker() const override;
    bool canUseOffice() const;
    bool cloudEnabled() const;

    // Makes `report` the current report and rebuilds the form for it (a correction reopened
    // from the history). Storing it is the caller's.
    void setCurrentReport(DailyReport report);
    // Replaces the list of reports (after a reload or a synchronisation) and redraws.
    void setReports(QList<DailyReport> reports);
    // Reads all reports again; on failure the list stays as it was.
    QCoro::Task<> _reloadReports();

    // ReportFormHost
    DailyReport &report() override { return m_current; }
    void changed() override;
    DailyProductivity previewDay() override { return _previewDay(); }
    QCoro::Task<QStringList> pickMedia() override;

    // The daily light of the report being edited: the other sent reports of its crew and day,
    // then the report itself whatever its status.
    DailyProductivity _previewDay();

    QCoro::Task<> _saveDraft();
    QCoro::Task<> _send();
    void _newReport();
    QCoro::Task<> _history();

    // Photos or a video through the shell, copied into the report's media folder.
    QCoro::Task<QStringList> _pick();
    QCoro::Task<QStringList> _persistPicked(QStringList pickedPaths);

signals:
    // The opening load ended and the form is editable.
    void loaded();

private:
    QCoro::Task<> _load();
    QCoro::Task<> _synchronizeInBackground();

    void buildAppBar();
    void buildBottomBar();
    void rebuildForm();
    void redraw();
    void showError(const QString &whatFailed, std::exception_ptr error);
    // Runs an operation nobody awaits; a failure becomes a message while the page is shown.
    void run(QCoro::Task<> task, const QString &whatFailed);

    // Title-bar actions: a screen over the editor, given the profile and, when `withReports`,
    // the reports read again from the store.
    QCoro::Task<> _openScreen(Screen screen, bool withReports);
    QCoro::Task<> _signOut();

    AppServices &m_services;
    std::optional<AccessProfile> m_profile;
    // Unavailable until the opening load has decided which report is open.
    QList<QAction *> m_titleActions;
    DailyReport m_current;
    QList<DailyReport> m_reports;
    bool m_loading = true;

    QWidget *m_body = nullptr;
    QVBoxLayout *m_column = nullptr;
    SyncBanner *m_banner = nullptr;
    ReportForm *m_form = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_sendButton = nullptr;

    // The sent reports by crew and day, indexed once per list: the summary asks for the current
    // report's day at every keystroke, and the list may hold years of reports.
    struct SentIndex {
        bool valid = false;
        QHash<QString, QList<qsizetype>> byKey;
    } m_sentIndex;
};

} // namespace zendrel
