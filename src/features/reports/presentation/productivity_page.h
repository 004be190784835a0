#pragma once

#include "core/services/app_services.h"
#include "features/reports/domain/daily_productivity.h"
#include "features/reports/domain/daily_report.h"
#include "ui/item_list.h"
#include "ui/page.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>

class QAction;

namespace zendrel {

class Card;
class ItemList;

// "Mi productividad": production and daily lights of the reports the editor read, for today, this
// week and this month, and one row per crew and day. Only sent reports count; the exports take
// every report given, drafts too. The page keeps no state beyond the list it was given.
class ProductivityPage : public Page {
    Q_OBJECT
public:
    ProductivityPage(AppServices &services, QList<DailyReport> reports, QWidget *parent = nullptr);

    // What a period card shows, worked out from the sent reports of the period.
    struct PeriodFigures {
        double total = 0;       // productive metres
        int days = 0;           // crew-and-day groups
        int reports = 0;
        double dailyAverage = 0; // over the groups with work
        double personHours = 0;
        int green = 0;
        int amber = 0;
        int red = 0;
        int black = 0;
    };
    static PeriodFigures figuresOf(const QList<DailyReport> &sentOfPeriod);

    // The first days of "HOY", "ESTA SEMANA" (Monday) and "ESTE MES" for a given today.
    struct PeriodStarts {
        QDate today;
        QDate week;
        QDate month;
    };
    static PeriodStarts periodStarts(QDate today);

    // One row of "Semáforos diarios".
    static ListItem _daily(const DailyProductivity &day);

    const QList<DailyReport> &reports() const { return m_reports; }
    ItemList *dailyList() const { return m_dailyList; }

    QCoro::Task<> _shareExcel();
    QCoro::Task<> _printPdf();

private:
    // The card of one period: label, total, counts and the four light counters.
    Card *_period(const QString &label, const QString &objectName, const QList<DailyReport> &sentOfPeriod);
    QWidget *_chip(const QColor &color, int count, const QString &objectName);
    void run(QCoro::Task<> task, QAction *action, const QString &whatFailed);
    // The page while it is shown: the export's dialog opens over it, or not at all.
    DialogOwner dialogOwner() const;

    AppServices &m_services;
    QList<DailyReport> m_reports;
    ItemList *m_dailyList = nullptr;
};

} // namespace zendrel
