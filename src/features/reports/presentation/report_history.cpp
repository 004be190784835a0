/*
 * Builds the editor's history sheet, a list of the editor's reports newest first, each with its
 * daily light, row actions and a tap that opens a detail page. redraw reads
 * FullReportPage::reports() into two pieces of state: m_days, the daily figures indexed by crew
 * and date, and m_rows, the reversed list whose indexes match the model rows. Row taps and row
 * actions look up reports by that row index. correct and remove run as detached coroutines, and
 * after each await they check a QPointer to the sheet and a PageGuard to the editor, because
 * either may be gone by then.
 */
#include "features/reports/presentation/report_history.h"

#include "common/failures.h"
#include "common/number_format.h"
#include "common/timeout.h"
#include "core/sync/report_sync_service.h"
#include "core/theme/app_theme.h"
#include "features/reports/presentation/full_report_page.h"
#include "features/reports/presentation/report_detail_page.h"
#include "ui/bottom_sheet.h"
#include "ui/dialog_host.h"
#include "ui/icons.h"
#include "ui/item_list.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/typography.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <ranges>

namespace zendrel {

namespace {

// Action names used in three places: when the button and action are registered, in each item's
// actions list, and in the actionTriggered handler that dispatches on them.
const QString kCorrect = QStringLiteral("correct");
const QString kDelete = QStringLiteral("delete");

} // namespace

ReportHistory::ReportHistory(FullReportPage &editor, AppServices &services, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_services(services)
{
    setObjectName(QStringLiteral("reportHistory"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_empty = Typography::label(QStringLiteral("Todavía no hay partes"), TextRole::Body);
    m_empty->setObjectName(QStringLiteral("empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);
    m_list = new ItemList;
    m_list->setObjectName(QStringLiteral("reports"));
    m_list->addRowButton(IconName::Edit, QStringLiteral("Corregir"), kCorrect);
    m_list->setSubtitleLines(3);
    m_list->addRowAction(IconName::Delete, QStringLiteral("Borrar parte (administración/oficina)"), kDelete);
    m_model = new ListItemsModel(m_list);
    m_list->setModel(m_model);
    column->addWidget(m_list, 1);
    // The row index is used directly on m_rows because redraw builds the model items in the same
    // order as m_rows.
    connect(m_list, &ItemList::rowActivated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            openDetail(m_rows[index.row()]);
    });
    connect(m_list, &ItemList::actionTriggered, this, [this](const QModelIndex &index, const QString &name) {
        if (!index.isValid())
            return;
        // The report is copied so the task keeps its own value even if a redraw replaces m_rows
        // while it is suspended.
        const DailyReport report = m_rows[index.row()];
        // Failures of these detached tasks are recorded under the report editor area rather than
        // shown by this handler.
        const auto failed = [](std::exception_ptr e) { recordFailure(area::reportEditor, e); };
        if (name == kCorrect)
            startDetached(correct(report), failed);
        else if (name == kDelete)
            startDetached(remove(report), failed);
    });
    // Fills m_rows and the model before any row signal can index into them.
    redraw();
}

QString ReportHistory::heading(qsizetype count) { return QStringLiteral("Histórico · %1 partes").arg(count); }

QCoro::Task<> ReportHistory::open(FullReportPage &editor, AppServices &services)
{
    auto *content = new ReportHistory(editor, services);
    BottomSheetOptions options;
    // The title starts from the editor's count; redraw updates it later through BottomSheet::of.
    options.title = heading(editor.reports().size());
    options.initialHeight = 0.75;
    options.objectName = QStringLiteral("historySheet");
    options.contentScrolls = true;
    co_await BottomSheet::open(&editor, content, std::move(options));
}

DailyProductivity ReportHistory::dailyFor(const DailyReport &report) const
{
    // The key is built from crew code and work date. When the index has no entry for it, a day
    // made from this report alone is returned instead.
    const auto found = m_days.constFind(DailyProductivity::keyFor(report.crewCode, report.workDate));
    return found != m_days.constEnd() ? *found : DailyProductivity::fromReports({report});
}

void ReportHistory::redraw()
{
    const QList<DailyReport> &reports = m_editor.reports();
    // The index is rebuilt before the rows so that every dailyFor call in the loop below sees the
    // current list.
    m_days = DailyProductivity::index(reports);
    // A reversed copy of the editor's list, so row 0 holds the editor's last report.
    m_rows = QList<DailyReport>(reports.rbegin(), reports.rend());
    const AppTheme &theme = AppTheme::light();
    QList<ListItem> items;
    items.reserve(m_rows.size());
    for (const DailyReport &r : std::as_const(m_rows)) {
        const DailyProductivity day = dailyFor(r);
        const QDate date = r.workDate.localDay();
        const QString official = r.validatedOfficialMeters
                                     ? QStringLiteral("Oficial: ") + r.validatedOfficialReference
                                     : QStringLiteral("Medición manual provisional");
        ListItem item;
        item.title = r.project + QStringLiteral(" · ") + r.dp;
        // Three lines, matching setSubtitleLines(3): the reference with an unpadded
        // day/month/year, then the figures and status, then the official line. The single-argument
        // calls fill %1 to %4 in turn. The last call fills %5 to %9 in one pass.
        item.subtitle = QStringLiteral("%1 · %2/%3/%4\n%5 m · Semáforo diario %6 (total %7 m) · %8\n%9")
                            .arg(r.reference())
                            .arg(date.day())
                            .arg(date.month())
                            .arg(date.year())
                            .arg(fmt(r.productiveMeters()), day.light(), fmt(day.totalMeters()),
                                 r.isSent() ? QStringLiteral("Enviado") : QStringLiteral("Borrador"), official);
        item.markText = r.isSent() ? QStringLiteral("✓") : QStringLiteral("✎");
        item.markColor = r.isSent() ? theme.success : theme.warning;
        // A worker's report with a requested correction gets only "Corregir", even when the user
        // can also use the office. Otherwise office users get only "Borrar", and everyone else
        // gets no action.
        if (m_editor.isWorker() && r.correctionStatus == QLatin1String("requested"))
            item.actions = QStringList{kCorrect};
        else if (m_editor.canUseOffice())
            item.actions = QStringList{kDelete};
        else
            item.actions = QStringList{};
        items.append(std::move(item));
    }
    m_model->setItems(std::move(items));
    // Only one of the two shows: the empty label when there are no rows, the list otherwise.
    m_empty->setVisible(m_rows.isEmpty());
    m_list->setVisible(!m_rows.isEmpty());
    // Only set when shown inside a sheet. For example, after one of 4 reports is deleted the
    // heading becomes "Histórico · 3 partes".
    if (BottomSheet *sheet = BottomSheet::of(this))
        sheet->setTitle(heading(m_rows.size()));
}

QCoro::Task<> ReportHistory::correct(DailyReport report)
{
    // Both guards are checked after the await, because the sheet or the editor page may be
    // destroyed while the draft is saved.
    QPointer<ReportHistory> self(this);
    PageGuard editor = m_editor.guard();
    LocalReportStore store = m_services.store;
    // The report becomes the editor's current one before its draft is stored. Then the sheet
    // closes with an empty result and the editor shows the correction reason.
    m_editor.setCurrentReport(report);
    co_await store.saveDraft(report);
    if (self) {
        if (BottomSheet *sheet = BottomSheet::of(self))
            sheet->finish({});
    }
    if (editor)
        MessageBar::showMessage(editor.page(), QStringLiteral("Parte abierto para corregir: ") + report.correctionReason);
}

QCoro::Task<> ReportHistory::remove(DailyReport report)
{
    QPointer<ReportHistory> self(this);
    PageGuard editor = m_editor.guard();
    // Built before the wait: temporaries inside a co_await expression are fragile with GCC 12.
    ConfirmOptions options;
    options.title = QStringLiteral("¿Borrar este parte?");
    options.text = QStringLiteral("Se retirará el parte de %1 · %2.\n\nLa operación quedará registrada para conservar "
                                  "la trazabilidad.")
                       .arg(report.project, report.dp);
    options.confirmText = QStringLiteral("Borrar parte");
    options.confirmStyle = ButtonStyle::Danger;
    options.icon = DialogIcon{.name = IconName::Warning, .color = AppTheme::light().error};
    const bool confirmed = co_await DialogHost::confirm(this, std::move(options));
    // Stops on cancel, or when the sheet or the editor went away while the dialog was open.
    if (!confirmed || !self || !editor)
        co_return;
    // Only a report the backend holds is deleted there; the rest exist on this device alone.
    if (m_editor.cloudEnabled() && report.syncState == SyncState::synced) {
        std::shared_ptr<ReportSyncService> sync = m_services.reportSync;
        bool deleted = false;
        try {
            // A missing service goes through the same path as a failed cloud delete: it is
            // recorded, the user is told, and the local copy stays.
            if (!sync)
                throw std::runtime_error("no backend service to delete the report");
            co_await sync->deleteAsOffice(report.id);
            deleted = true;
        } catch (...) {
            recordFailure(area::reportSync, std::current_exception(), {{"report_id", report.id.toStdString()}});
        }
        // Any cloud failure returns before the local delete, so the report is never removed here
        // while the backend still holds it.
        if (!deleted) {
            if (editor)
                MessageBar::showMessage(editor.page(), QStringLiteral("No se pudo borrar el parte de la nube."));
            co_return;
        }
    }
    LocalReportStore store = m_services.store;
    // The local copy is removed both after a successful cloud delete and for reports that were
    // never synced or when the cloud is off.
    co_await store.deleteReport(report.id);
    if (!editor)
        co_return;
    // The editor's list is reloaded first, because redraw reads that list and not the store.
    co_await m_editor._reloadReports();
    if (self && editor)
        redraw();
    if (editor)
        MessageBar::showMessage(editor.page(), QStringLiteral("Parte eliminado por administración/oficina"));
}

void ReportHistory::openDetail(const DailyReport &report)
{
    // The navigator is found from the editor, not the sheet. The detail page receives the same
    // daily figures that the row shows.
    if (Navigator *navigator = Navigator::of(&m_editor))
        navigator->push(new ReportDetailPage(m_services, report, dailyFor(report)));
}

} // namespace zendrel
