#pragma once

#include "core/services/app_services.h"
#include "features/reports/domain/daily_productivity.h"
#include "features/reports/domain/daily_report.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>

class QLabel;

namespace zendrel {

class FullReportPage;
class ItemList;
class ListItemsModel;

// The editor's history: a sheet listing every stored report, newest first, with its daily light.
// A worker reopens a report returned for correction, the office (and local mode) deletes one, and
// a tap opens its detail page. It holds nothing of its own: it shows the editor's list.
class ReportHistory : public QWidget {
    Q_OBJECT
public:
    ReportHistory(FullReportPage &editor, AppServices &services, QWidget *parent = nullptr);

    // Opens the sheet over the editor and completes when it closes.
    static QCoro::Task<> open(FullReportPage &editor, AppServices &services);
    static QString heading(qsizetype count);

    ItemList *list() const { return m_list; }
    ListItemsModel *model() const { return m_model; }
    // The report of a row, rows being newest first.
    const DailyReport &reportAt(int row) const { return m_rows[row]; }

    // The report's day: the sent reports of its crew and day, or the report alone when none.
    DailyProductivity dailyFor(const DailyReport &report) const;

    void redraw();
    QCoro::Task<> correct(DailyReport report);
    QCoro::Task<> remove(DailyReport report);
    void openDetail(const DailyReport &report);

private:
    FullReportPage &m_editor;
    AppServices &m_services;
    QList<DailyReport> m_rows;
    QHash<QString, DailyProductivity> m_days;
    QLabel *m_empty;
    ItemList *m_list;
    ListItemsModel *m_model;
};

} // namespace zendrel
