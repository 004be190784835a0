#pragma once

#include "core/services/app_services.h"
#include "features/reports/domain/daily_productivity.h"
#include "features/reports/domain/daily_report.h"
#include "ui/page.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <functional>

class QVBoxLayout;

namespace zendrel {

class Card;

// One report read-only: its day's light, every entry, the photos kept on this device and the
// files the backend holds for it. Callers may add a correction and a delete action.
class ReportDetailPage : public Page {
    Q_OBJECT
public:
    struct Actions {
        // Returns the report to its crew for correction; the page stays open.
        std::function<QCoro::Task<>()> correct;
        // Deletes the report; true when it was deleted, and the page then closes.
        std::function<QCoro::Task<bool>()> remove;
    };

    ReportDetailPage(AppServices &services, DailyReport report, DailyProductivity day, Actions actions = {},
                     QWidget *parent = nullptr);

    // A row in the backend list: its name, whether it shows a thumbnail and the signed address.
    struct CloudFile {
        QString name;
        bool image = false;
        QUrl signedUrl;
    };
    static bool isLocalImage(const QString &path);
    static bool isCloudImage(const QString &mimeType, const QString &originalName);

private:
    Card *section(const QString &title);
    void line(Card *card, const QString &label, const QString &value);
    void mediaLine(Card *card, const QString &path);
    QCoro::Task<> _cloudMedia(Card *card);
    QCoro::Task<> runCorrect();
    QCoro::Task<> runRemove();

    AppServices &m_services;
    DailyReport m_report;
    DailyProductivity m_day;
    Actions m_actions;
    QVBoxLayout *m_column = nullptr;
};

} // namespace zendrel
