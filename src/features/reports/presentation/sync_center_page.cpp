/*
 * Shows the reports still waiting to sync and lets the user retry one or resolve a conflict.
 * reload reads the local store under a time limit, then showReports keeps the reports the
 * coordinator calls pending and rebuilds a head card plus one card per report. Actions run through
 * act, which starts them detached and shows any error if the page still exists. m_busy blocks new
 * actions and disables every card button while one runs. Each action ends in _finishAction, which
 * reloads, and that reload clears busy. m_loads numbers the loads so that only the newest one is
 * shown.
 */
#include "features/reports/presentation/sync_center_page.h"

#include "common/errors.h"
#include "common/timeout.h"
#include "core/sync/report_sync_coordinator.h"
#include "core/sync/report_sync_service.h"
#include "core/theme/app_theme.h"
#include "ui/app_bar.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/state_panel.h"
#include "ui/typography.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <chrono>

namespace zendrel {

namespace {

// Eight seconds, matching the text of the timeout message in reload.
constexpr std::chrono::seconds kLoadLimit{8};
constexpr int kBodyWidth = 760;
// Menu texts; their order in conflictChoices decides what _resolve does.
const QString kUseCloud = QStringLiteral("Usar versión de la nube");
const QString kKeepLocal = QStringLiteral("Conservar versión local");

// The cloud's copy of a report; a failed read says so, to tell it apart from a failure of the store.
QCoro::Task<std::optional<DailyReport>> cloudVersion(std::shared_ptr<ReportSyncService> cloud, QString id)
{
    // Any failure of pullOne is rethrown as an AppError whose text starts with a cloud prefix. A
    // successful pull returns directly, even when it is empty.
    std::exception_ptr failure;
    try {
        co_return co_await cloud->pullOne(id);
    } catch (...) {
        failure = std::current_exception();
    }
    throw AppError(QStringLiteral("No se pudo leer la versión de la nube: ") + errorText(failure));
}

} // namespace

SyncCenterPage::SyncCenterPage(AppServices &services, AccessProfile profile, QWidget *parent)
    : Page(parent), m_services(services), m_profile(std::move(profile))
{
    setObjectName(QStringLiteral("syncCenterPage"));
    setTitle(QStringLiteral("Centro de sincronización"));
    // The desktop's pull-to-refresh.
    QAction *refresh = appBar()->addIconAction(IconName::Sync, QStringLiteral("Actualizar"), QStringLiteral("refresh"));
    // Reloads through act, so a failed reload shows its error in the message bar.
    connect(refresh, &QAction::triggered, this, [this] { act(reload()); });

    m_panel = new StatePanel;
    m_panel->setObjectName(QStringLiteral("syncCenterPanel"));
    connect(m_panel, &StatePanel::retryRequested, this, [this] { act(reload()); });
    // Shows a loading state until the first reload ends.
    m_panel->showLoading();
    setMaxBodyWidth(kBodyWidth);
    setBody(m_panel);

    // A synchronisation started elsewhere (the editor) changes what is pending.
    if (m_services.sync) {
        // Skipped while this page's own action runs, because that action reloads when it finishes.
        connect(m_services.sync.get(), &ReportSyncCoordinator::synchronizationFinished, this, [this] {
            if (!m_busy)
                act(reload());
        });
    }
    // Started once the page exists, so that whoever made it hears the first load end.
    QTimer::singleShot(0, this, [this] { act(reload()); });
}

bool SyncCenterPage::isConflict(const QString &syncError)
{
    // Conflicts are recognised only by the error text. An error containing "Conflicto" or
    // "modificado desde" gets the resolve menu instead of retry.
    return syncError.contains(QLatin1String("Conflicto")) || syncError.contains(QLatin1String("modificado desde"));
}

QList<MenuItem> SyncCenterPage::conflictChoices(AppRole role)
{
    // Index 0 is always the cloud choice, and _resolve treats any other index as keeping the local
    // copy. Workers get only the cloud choice.
    QList<MenuItem> items{{IconName::Cloud, kUseCloud, QStringLiteral("useCloud")}};
    if (role != AppRole::worker)
        items.append({IconName::Upload, kKeepLocal, QStringLiteral("keepLocal")});
    return items;
}

void SyncCenterPage::act(QCoro::Task<> action)
{
    // The guard is captured so the message is shown only while the page still exists.
    startDetached(std::move(action), [guard = guard()](std::exception_ptr e) {
        if (Page *page = guard.page())
            MessageBar::showMessage(page, errorText(e));
    });
}

QCoro::Task<> SyncCenterPage::reload()
{
    PageGuard guard = this->guard();
    // Each load takes a number, and only the load holding the latest number applies. If load 1
    // ends after load 2 started, 1 differs from m_loads (2) and load 1 is dropped.
    const int load = ++m_loads;
    LocalReportStore store = m_services.store;
    QList<DailyReport> reports;
    std::exception_ptr failure;
    try {
        reports = co_await withTimeout(store.loadReports(), kLoadLimit,
                                       QStringLiteral("La copia local no respondió en 8 segundos."));
    } catch (...) {
        failure = std::current_exception();
    }
    // A later load has the fresher picture.
    if (!guard || load != m_loads)
        co_return;
    // Clears busy before the cards are rebuilt, so new buttons are enabled when a backend exists.
    // Actions rely on this, since they end in a reload.
    setBusy(false);
    if (failure)
        m_panel->showError(QStringLiteral("No se pudo leer la copia local"), errorText(failure));
    else
        showReports(std::move(reports));
    // Emitted only by the load that was applied, whether it showed reports or an error.
    emit reloaded();
}

void SyncCenterPage::showReports(QList<DailyReport> reports)
{
    m_loadedOnce = true;
    // m_pending is replaced on each show. local() and the card buttons resolve report ids against
    // it.
    m_pending.clear();
    for (DailyReport &r : reports) {
        if (ReportSyncCoordinator::isPending(r))
            m_pending.append(std::move(r));
    }
    const AppTheme &t = AppTheme::light();

    // The whole content is rebuilt and handed to the panel, and m_list now points at the new
    // layout.
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(12);

    auto *head = new Card;
    head->setObjectName(QStringLiteral("headCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    const bool allSynced = m_pending.isEmpty();
    auto *symbol = new QLabel(head);
    symbol->setObjectName(QStringLiteral("headSymbol"));
    symbol->setPixmap(Icons::pixmap(allSynced ? IconName::Cloud : IconName::Upload, 28,
                                    allSynced ? t.success : t.warning, devicePixelRatioF()));
    row->addWidget(symbol);
    QLabel *line = Typography::label(allSynced ? QStringLiteral("Todo sincronizado")
                                               : QStringLiteral("%1 parte(s) pendientes").arg(m_pending.size()),
                                     TextRole::Title, head);
    line->setObjectName(QStringLiteral("headLine"));
    row->addWidget(line, 1);
    head->contentLayout()->addLayout(row);
    QLabel *note = Typography::label(QStringLiteral("Los datos locales nunca se eliminan por un fallo de red."),
                                     TextRole::Body, head, t.onSurfaceVariant);
    note->setWordWrap(true);
    head->addWidget(note);
    m_list->addWidget(head);

    for (const DailyReport &r : std::as_const(m_pending))
        m_list->addWidget(_card(r));
    m_list->addStretch(1);

    m_panel->setContent(content);
    m_panel->showContent();
}

QWidget *SyncCenterPage::_card(const DailyReport &report)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("pendingCard"));
    card->setProperty("reportId", report.id);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    QLabel *title = Typography::label(report.reference() + QStringLiteral(" · ") + report.project, TextRole::Strong, card);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setWordWrap(true);
    text->addWidget(title);
    QString state = label(report.syncState);
    if (!report.syncError.isEmpty())
        state += QLatin1Char('\n') + report.syncError;
    QLabel *detail = Typography::label(state, TextRole::Body, card, AppTheme::light().onSurfaceVariant);
    detail->setObjectName(QStringLiteral("cardState"));
    detail->setWordWrap(true);
    text->addWidget(detail);
    row->addLayout(text, 1);

    // Buttons are enabled only with a backend and while no action runs. setBusy changes them
    // afterwards.
    const bool canAct = m_services.hasBackend();
    // The id is captured rather than the report, because the cards are rebuilt. The action looks
    // the report up again through local().
    const QString id = report.id;
    if (isConflict(report.syncError)) {
        QToolButton *menu = Buttons::icon(IconName::MoreVert, QStringLiteral("Resolver conflicto"),
                                          QStringLiteral("resolveConflict"), card);
        menu->setEnabled(canAct && !m_busy);
        connect(menu, &QToolButton::clicked, this, [this, id, menu] { act(_resolve(id, menu)); });
        row->addWidget(menu, 0, Qt::AlignVCenter);
    } else {
        QPushButton *retry = Buttons::create(QStringLiteral("Reintentar"), ButtonStyle::Outlined, IconName::Sync, card);
        retry->setObjectName(QStringLiteral("retryPush"));
        retry->setEnabled(canAct && !m_busy);
        connect(retry, &QPushButton::clicked, this, [this, id] { act(_retry(id)); });
        row->addWidget(retry, 0, Qt::AlignVCenter);
    }
    card->contentLayout()->addLayout(row);
    return card;
}

void SyncCenterPage::setBusy(bool busy)
{
    m_busy = busy;
    const bool canAct = m_services.hasBackend() && !busy;
    // Buttons are found by object name inside the panel, so cards built before the change are
    // updated as well.
    for (QWidget *w : m_panel->findChildren<QWidget *>(QStringLiteral("retryPush")))
        w->setEnabled(canAct);
    for (QWidget *w : m_panel->findChildren<QWidget *>(QStringLiteral("resolveConflict")))
        w->setEnabled(canAct);
}

std::optional<DailyReport> SyncCenterPage::local(const QString &id) const
{
    // Returns a copy from m_pending, or nullopt when the id is no longer pending.
    for (const DailyReport &r : m_pending) {
        if (r.id == id)
            return r;
    }
    return std::nullopt;
}

QCoro::Task<> SyncCenterPage::_resolve(QString id, QWidget *anchor)
{
    // Busy is checked again after the menu, because another action may have started while it was
    // open.
    if (m_busy)
        co_return;
    PageGuard guard = this->guard();
    const std::optional<int> choice = co_await PopupMenu::choose(anchor, conflictChoices(m_profile.role()));
    if (!guard || !choice || m_busy)
        co_return;
    if (*choice == 0)
        co_await _useCloud(id);
    else
        co_await _keepLocal(id);
}

QCoro::Task<> SyncCenterPage::_retry(QString id)
{
    std::optional<DailyReport> report = local(id);
    const std::shared_ptr<ReportSyncCoordinator> sync = m_services.sync;
    if (m_busy || !report || !sync)
        co_return;
    PageGuard guard = this->guard();
    setBusy(true);
    // The pending state and cleared error go into a copy of the list, so the card shows the retry
    // before the push begins.
    report->syncState = SyncState::pending;
    report->syncError.clear();
    QList<DailyReport> shown = m_pending;
    for (DailyReport &r : shown) {
        if (r.id == id)
            r = *report;
    }
    showReports(std::move(shown));
    // Set again after the cards are rebuilt, so the new buttons stay disabled while the push runs.
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await sync->pushOne(*report, m_profile);
    } catch (...) {
        failure = std::current_exception();
    }
    // Skipped when the page is gone, so no message or reload runs on a destroyed page.
    if (guard)
        co_await _finishAction(failure);
}

QCoro::Task<> SyncCenterPage::_finishAction(std::exception_ptr failure)
{
    // The error is shown first; the reload runs whether or not the action failed.
    if (failure)
        MessageBar::showMessage(this, errorText(failure));
    co_await reload();
}

QCoro::Task<> SyncCenterPage::_useCloud(QString id)
{
    const std::shared_ptr<ReportSyncService> cloud = m_services.reportSync;
    if (m_busy || !cloud)
        co_return;
    PageGuard guard = this->guard();
    setBusy(true);
    LocalReportStore store = m_services.store;
    std::exception_ptr failure;
    try {
        // Saves the cloud's copy over the local one; cloudVersion turns a read failure into its
        // own message.
        std::optional<DailyReport> version = co_await cloudVersion(cloud, id);
        // A report the cloud no longer has keeps its local copy untouched.
        if (version)
            co_await store.saveReport(*version);
    } catch (...) {
        failure = std::current_exception();
    }
    if (guard)
        co_await _finishAction(failure);
}

QCoro::Task<> SyncCenterPage::_keepLocal(QString id)
{
    const std::shared_ptr<ReportSyncService> cloud = m_services.reportSync;
    const std::shared_ptr<ReportSyncCoordinator> sync = m_services.sync;
    std::optional<DailyReport> report = local(id);
    if (m_busy || !cloud || !sync || !report)
        co_return;
    PageGuard guard = this->guard();
    setBusy(true);
    std::exception_ptr failure;
    try {
        // When the cloud no longer has the report, the push goes ahead with the local revision
        // unchanged.
        std::optional<DailyReport> version = co_await cloudVersion(cloud, id);
        // Pushed at the cloud's revision, the local content becomes its next one.
        if (version)
            report->cloudRevision = version->cloudRevision;
        co_await sync->pushOne(*report, m_profile);
    } catch (...) {
        failure = std::current_exception();
    }
    if (guard)
        co_await _finishAction(failure);
}

} // namespace zendrel
