#pragma once

#include "features/reports/data/local_report_store.h"
#include "features/reports/data/report_export_service.h"
#include "platform/shell/shell.h"

#include <memory>

class QNetworkAccessManager;

namespace zendrel {

class AppUpdateService;
class AuthService;
class ProfileCache;
class ProductivityRulesLoader;
class ReportSyncCoordinator;
class ReportSyncService;
class SupabaseClient;
class TechnicalLogService;

// What pages use, built once at start-up and handed to every page. Pages build no services.
// The backend services are present only when there is a backend (a configured build, or a test
// that drives the cloud paths); their presence, not the build, decides whether the cloud is used.
struct AppServices {
    LocalReportStore store;
    std::shared_ptr<Shell> shell;
    // Background failures, in every build: the file always, the backend when signed in.
    std::shared_ptr<TechnicalLogService> technicalLog;
    // PDF and Excel exports of reports, through the shell.
    std::shared_ptr<ReportExportService> exports;

    // The application's one backend client, with its one network manager.
    std::shared_ptr<SupabaseClient> backend;
    std::shared_ptr<ProfileCache> profileCache;
    std::shared_ptr<AuthService> auth;
    // Push, pull and the office's deletion of reports (the synchronisation centre, the dashboard,
    // backups); and the synchronisation runs over it and the store.
    std::shared_ptr<ReportSyncService> reportSync;
    std::shared_ptr<ReportSyncCoordinator> sync;
    std::shared_ptr<ProductivityRulesLoader> productivityRules;
    std::shared_ptr<AppUpdateService> updates;

    bool hasBackend() const { return sync != nullptr; }
    // Where every download goes through; null without a backend (local mode has nothing to fetch).
    QNetworkAccessManager *network() const;
};

} // namespace zendrel
