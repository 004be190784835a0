/*
 * The main report editor page. It opens on the stored draft or on a new report, keeps the current
 * report and the list of stored reports, and hosts the ReportForm, the sync banner, the title-bar
 * screens and the save/send bar. Edits arrive through changed(), which marks the report local,
 * writes the draft without waiting, and redraws. After _load, if there is a profile and a backend,
 * a background pass loads productivity rules, synchronizes and checks for an update. Async work
 * goes through run(); each coroutine holds a PageGuard and stops touching the page once the page
 * is gone.
 */
#include "features/reports/presentation/full_report_page.h"

#include "common/errors.h"
#include "common/failures.h"
#include "common/timeout.h"
#include "common/uuid.h"
#include "core/auth/auth_service.h"
#include "core/productivity/productivity_rules_loader.h"
#include "core/sync/report_sync_coordinator.h"
#include "core/theme/app_theme.h"
#include "core/updates/app_update_service.h"
#include "features/reports/data/report_media_folder.h"
#include "features/reports/presentation/report_form.h"
#include "features/reports/presentation/report_history.h"
#include "features/reports/presentation/sync_banner.h"
#include "features/reports/presentation/update_offer_dialog.h"
#include "platform/shell/shell.h"
#include "ui/app_bar.h"
#include "ui/bottom_sheet.h"
#include "ui/button_bar.h"
#include "ui/buttons.h"
#include "ui/dialog_host.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/screen_factory.h"

#include <QAction>
#include <QBoxLayout>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <chrono>

namespace zendrel {

using namespace std::chrono_literals;

namespace {

// The opening's and the background work's limits. Saves and the push of a sending have none:
// the crew is told how they ended, so they are awaited to their end.
constexpr auto kReportsLimit = 8s;
constexpr auto kDraftLimit = 5s;
constexpr auto kRulesLimit = 10s;
constexpr auto kSyncLimit = 30s;
// Maximum width of both the editor column and the bottom button bar, so the two line up.
constexpr int kBodyWidth = 760;

// Subtitle suffix used when there is no profile.
const QString kLocalMode = QStringLiteral("Modo local");

// The order matters: _pick treats index 0 as photos and any other choice as a video.
QList<SheetChoice> mediaChoices()
{
    QList<SheetChoice> choices(2);
    choices[0].icon = IconName::PhotoLibrary;
    choices[0].text = QStringLiteral("Seleccionar fotos");
    choices[0].objectName = QStringLiteral("pickPhotos");
    choices[1].icon = IconName::Video;
    choices[1].text = QStringLiteral("Seleccionar vídeo");
    choices[1].objectName = QStringLiteral("pickVideo");
    return choices;
}

// A push reports its failure in the report it returns; an exception is a fault of the push
// itself (the store), recorded here because nobody may be waiting for it any more. None then:
// the report stays pending.
QCoro::Task<std::optional<DailyReport>> pushSent(std::shared_ptr<ReportSyncCoordinator> sync, DailyReport report,
                                                 AccessProfile profile)
{
    // Any exception is recorded with the report id and turns into nullopt, so the caller leaves
    // the report pending.
    try {
        co_return co_await sync->pushOne(report, profile);
    } catch (...) {
        recordFailure(area::reportSync, std::current_exception(), {{"report_id", report.id.toStdString()}});
    }
    co_return std::nullopt;
}

// The buttons answer 0 for close and 1 for a new report; _send starts a new report on 1. The
// dialog cannot be dismissed, so one of the two must be chosen.
DialogOptions sentDialog(bool synced)
{
    DialogOptions options;
    options.objectName = QStringLiteral("sentDialog");
    options.title = synced ? QStringLiteral("Parte sincronizado") : QStringLiteral("Parte guardado");
    options.text = synced ? QStringLiteral("El parte está guardado en el Samsung y en la oficina.")
                          : QStringLiteral("El parte está guardado en el Samsung y se sincronizará cuando vuelva la conexión.");
    options.icon = DialogIcon{IconName::CheckCircle, AppTheme::light().success, 72};
    options.dismissible = false;
    DialogButton close;
    close.text = QStringLiteral("Cerrar");
    close.style = ButtonStyle::Text;
    DialogButton next;
    next.text = QStringLiteral("Crear nuevo parte");
    next.style = ButtonStyle::Filled;
    options.buttons = {close, next};
    return options;
}

} // namespace

// m_current starts as a fresh report, so a report exists before loading finishes. The form is
// built only once _load completes.
FullReportPage::FullReportPage(AppServices &services, std::optional<AccessProfile> profile, QWidget *parent)
    : Page(parent), m_services(services), m_profile(std::move(profile)), m_current(fresh())
{
    setObjectName(QStringLiteral("fullReportPage"));
    buildAppBar();

    // One centred column of readable width; the rest of a wide window stays calm.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pageScrollContent"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(16, 16, 16, 24);
    // Equal stretches on both sides of a width-capped body keep the column centred.
    row->addStretch(1);
    m_body = new QWidget(content);
    m_body->setObjectName(QStringLiteral("editorBody"));
    m_body->setMaximumWidth(kBodyWidth);
    row->addWidget(m_body, 100);
    row->addStretch(1);
    scroll->setWidget(content);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(0, 4, 0, 24);
    m_column->setSpacing(20);
    m_banner = new SyncBanner(m_body);
    m_column->addWidget(m_banner);
    // A short form (a rain day) stays at the top of a tall window.
    m_column->addStretch(1);
    setBody(scroll, false);
    buildBottomBar();

    // An empty failure message means a failed load shows nothing; _load records its own failures.
    setLoading(true);
    run(_load(), {});
}

FullReportPage::~FullReportPage() = default;

DailyReport FullReportPage::fresh(const QString &project)
{
    // A new id, the given project, the DP prefix and the current local time.
    return DailyReport(newUuid(), project, QStringLiteral("DP-"), DateTime::nowLocal());
}

QColor FullReportPage::_light(const QString &light) { return AppTheme::light().lightColor(light); }

bool FullReportPage::isWorker() const { return m_profile && m_profile->role() == AppRole::worker; }

// Without a profile (local mode) the user counts as office, not as a worker.
bool FullReportPage::canUseOffice() const { return !m_profile || m_profile->role() != AppRole::worker; }

// Cloud work needs both a signed-in profile and a configured backend.
bool FullReportPage::cloudEnabled() const { return m_profile && m_services.hasBackend(); }

// ---- opening -------------------------------------------------------------------------------

QCoro::Task<> FullReportPage::_load()
{
    PageGuard guard = this->guard();
    // A worker files for their own crew, whatever an older draft says.
    const std::optional<QString> workerCrew =
        isWorker() && m_profile->crewCode() && !m_profile->crewCode()->isEmpty() ? m_profile->crewCode() : std::nullopt;

    // The store outlives the page; nothing of the page is touched once it may be gone.
    LocalReportStore store = m_services.store;
    QList<DailyReport> reports;
    DailyReport current;
    try {
        reports = co_await withTimeout(store.loadReports(), kReportsLimit,
                                       QStringLiteral("La copia local no respondió en 8 segundos."));
        if (!guard)
            co_return;
        // The draft is one of the reports just read; taking it from the list spares decoding it twice.
        const std::optional<QString> draftId = co_await withTimeout(
            store.currentDraftId(), kDraftLimit, QStringLiteral("El borrador no se pudo leer en 5 segundos."));
        if (!guard)
            co_return;
        // The search runs from the end, so if the id appears more than once, the last copy wins.
        const auto draft = draftId ? std::find_if(reports.crbegin(), reports.crend(),
                                                  [&](const DailyReport &r) { return r.id == *draftId; })
                                   : reports.crend();
        // A new report takes the project of the last stored report, or an empty project when there
        // are none.
        current = draft != reports.crend() ? *draft : fresh(reports.isEmpty() ? QString() : reports.last().project);
        // The profile's crew replaces the draft's crew and is saved at once, so the stored draft
        // matches what is shown.
        if (workerCrew) {
            current.crewCode = *workerCrew;
            co_await withTimeout(store.saveDraft(current), kDraftLimit,
                                 QStringLiteral("El borrador no se pudo guardar en 5 segundos."));
        }
    } catch (...) {
        // The editor stays usable on a new report and shows no message; the failure is recorded.
        recordFailure(area::reportEditor, std::current_exception());
        // On failure, the editor opens on an empty list and a new report.
        reports.clear();
        current = fresh();
        if (workerCrew)
            current.crewCode = *workerCrew;
    }
    if (!guard)
        co_return;

    m_reports = std::move(reports);
    m_sentIndex.valid = false;
    m_current = std::move(current);
    m_loading = false;
    rebuildForm();
    setLoading(false);
    // Title actions are created disabled. They are enabled now, except those marked needsProfile,
    // which are enabled only when there is a profile.
    for (QAction *action : std::as_const(m_titleActions))
        action->setEnabled(action->property("needsProfile").toBool() ? m_profile.has_value() : true);
    redraw();
    emit loaded();
    // Started detached and not awaited, so loaded() is emitted before any cloud work.
    if (cloudEnabled())
        startDetached(_synchronizeInBackground(), recordIn(area::reportEditor));
}

QCoro::Task<> FullReportPage::_synchronizeInBackground()
{
    PageGuard guard = this->guard();
    // Our own references: the page may go while the cloud work runs on.
    const std::shared_ptr<ProductivityRulesLoader> rules = m_services.productivityRules;
    const std::shared_ptr<ReportSyncCoordinator> sync = m_services.sync;
    const std::shared_ptr<AppUpdateService> updates = m_services.updates;
    // Dereferenced here because this coroutine is started only when cloudEnabled(), which requires
    // a profile.
    const AccessProfile profile = *m_profile;
    if (rules) {
        try {
            co_await withTimeout(rules->loadFromSupabase(profile), kRulesLimit,
                                 QStringLiteral("Las reglas de productividad no llegaron en 10 segundos."));
        } catch (...) {
            // A rules failure is recorded as a warning and does not stop the sync below.
            recordFailure(area::reportEditor, std::current_exception(), {}, QStringLiteral("warning"));
        }
        if (guard)
            redraw(); // the rules may have changed the colours
    }
    try {
        QList<DailyReport> synced = co_await withTimeout(sync->synchronize(profile), kSyncLimit,
                                                         QStringLiteral("La sincronización no terminó en 30 segundos."));
        // The synced list replaces the stored one only if the page still exists.
        if (guard)
            setReports(std::move(synced));
    } catch (...) {
        recordFailure(area::reportEditor, std::current_exception(), {}, QStringLiteral("warning"));
    }
    if (!guard)
        co_return;
    // After the next frame, so the version dialog never comes up over a half-drawn editor.
    co_await sleepFor(0ms);
    // cloudEnabled() is checked again, because the state may have changed during the awaits above.
    if (!guard || !cloudEnabled() || !updates)
        co_return;
    const std::optional<UpdateOffer> offer = co_await updates->check();
    if (offer && guard)
        co_await showUpdateOffer(this, std::move(*offer), m_services.shell);
}

// ---- drawing ----------------------------------------------------------------------------

void FullReportPage::buildAppBar()
{
    AppBar *bar = appBar();
    bar->setTitle(QStringLiteral("ZENDREL"));
    bar->setTitleWeight(QFont::Black);
    bar->setSubtitle(m_profile ? m_profile->crewCode().value_or(QString()) + QStringLiteral(" · ") + m_profile->username()
                               : QString());

    // Each action starts disabled and is kept in m_titleActions so _load can enable it.
    const auto action = [this, bar](IconName icon, const QString &text, const QString &name, auto onTriggered) {
        QAction *a = bar->addIconAction(icon, text, name);
        connect(a, &QAction::triggered, this, onTriggered);
        a->setEnabled(false);
        m_titleActions.append(a);
        return a;
    };
    // Returns a click handler that opens the screen; withReports reloads the stored reports first.
    const auto screen = [this](Screen which, bool withReports) {
        return [this, which, withReports] { run(_openScreen(which, withReports), {}); };
    };
    // Office screens are offered only to users who are not workers.
    if (canUseOffice()) {
        action(IconName::Office, QStringLiteral("Vista oficina"), QStringLiteral("officeView"),
               screen(Screen::OfficeDashboard, true));
        action(IconName::Ruler, QStringLiteral("Mediciones oficiales"), QStringLiteral("officialReports"),
               screen(Screen::OfficialReports, true));
    }
    // Marked needsProfile, so _load enables it only when there is a profile.
    action(IconName::Sync, QStringLiteral("Sincronización"), QStringLiteral("syncCenter"), screen(Screen::SyncCenter, false))
        ->setProperty("needsProfile", true);
    action(IconName::Chart, QStringLiteral("Productividad"), QStringLiteral("productivity"),
           screen(Screen::Productivity, true));
    action(IconName::History, QStringLiteral("Histórico"), QStringLiteral("history"), [this] { run(_history(), {}); });
    if (canUseOffice() && m_profile)
        action(IconName::People, QStringLiteral("Usuarios y accesos"), QStringLiteral("users"),
               screen(Screen::UserManagement, false));
    if (m_profile)
        action(IconName::Logout, QStringLiteral("Cerrar sesión"), QStringLiteral("signOut"),
               [this] { run(_signOut(), QStringLiteral("No se pudo cerrar sesión")); });
}

void FullReportPage::buildBottomBar()
{
    auto *bar = new ButtonBar(kBodyWidth);
    m_saveButton = bar->addButton(Buttons::create(QStringLiteral("Guardar borrador"), ButtonStyle::Outlined, IconName::Save));
    m_saveButton->setObjectName(QStringLiteral("saveDraft"));
    m_sendButton = bar->addButton(Buttons::create(QStringLiteral("Enviar parte"), ButtonStyle::Filled, IconName::Send));
    m_sendButton->setObjectName(QStringLiteral("sendReport"));
    // The message passed to run becomes the prefix of any error shown for that button.
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { run(_saveDraft(), QStringLiteral("No se pudo guardar el borrador")); });
    connect(m_sendButton, &QPushButton::clicked, this,
            [this] { run(_send(), QStringLiteral("No se pudo guardar el parte")); });
    setBottomBar(bar);
    // Nothing to save or send until the opening load has decided which report is open.
    bar->hide();
}

void FullReportPage::rebuildForm()
{
    if (m_form) {
        m_form->hide();
        // deleteLater avoids deleting the old form during a call that came from its own signals.
        m_form->deleteLater();
    }
    m_form = new ReportForm(*this, m_body);
    // Index 1 places the form after the banner at 0 and before the stretch.
    m_column->insertWidget(1, m_form);
    bottomBar()->show();
}

void FullReportPage::redraw()
{
    // While loading, m_current is still the placeholder, so nothing is drawn.
    if (m_loading)
        return;
    // The profile's crew takes precedence over the report's crew.
    const QString crew = m_profile && m_profile->crewCode() ? *m_profile->crewCode() : m_current.crewCode;
    setSubtitle(crew + QStringLiteral(" · ") + (m_profile ? m_profile->username() : kLocalMode));
    m_banner->showReport(m_current);
    if (m_form)
        m_form->refresh();
}

void FullReportPage::setCurrentReport(DailyReport report)
{
    m_current = std::move(report);
    if (m_loading)
        return;
    // The form is rebuilt so its cards and fields belong to the new report.
    rebuildForm();
    redraw();
}

void FullReportPage::setReports(QList<DailyReport> reports)
{
    m_reports = std::move(reports);
    // The sent index holds positions in the old list, so it is marked stale.
    m_sentIndex.valid = false;
    redraw();
}

QCoro::Task<> FullReportPage::_reloadReports()
{
    PageGuard guard = this->guard();
    LocalReportStore store = m_services.store;
    try {
        QList<DailyReport> reports = co_await withTimeout(store.loadReports(), kReportsLimit,
                                                          QStringLiteral("La copia local no respondió en 8 segundos."));
        if (guard)
            setReports(std::move(reports));
    } catch (...) {
        // The list stays as it was; the screens opened next show what it holds.
        recordFailure(area::reportEditor, std::current_exception());
    }
}

// Sent reports are indexed by crew and work-date key, with their positions in m_reports. The index
// is built lazily on first use and marked stale whenever m_reports changes.
DailyProductivity FullReportPage::_previewDay()
{
    if (!m_sentIndex.valid) {
        m_sentIndex.byKey.clear();
        for (qsizetype i = 0; i < m_reports.size(); ++i) {
            const DailyReport &r = m_reports[i];
            if (r.isSent())
                m_sentIndex.byKey[DailyProductivity::keyFor(r.crewCode, r.workDate)].append(i);
        }
        m_sentIndex.valid = true;
    }
    QList<DailyReport> day;
    const auto found = m_sentIndex.byKey.constFind(DailyProductivity::keyFor(m_current.crewCode, m_current.workDate));
    if (found != m_sentIndex.byKey.constEnd()) {
        // The current report is skipped by id and then added once. For example, two other sent
        // reports for the same crew and day plus the current one give three.
        for (qsizetype i : *found) {
            if (m_reports[i].id != m_current.id)
                day.append(m_reports[i]);
        }
    }
    day.append(m_current);
    return DailyProductivity::fromReports(day);
}

void FullReportPage::showError(const QString &whatFailed, std::exception_ptr error)
{
    // Nothing is shown when the page is not visible or when no failure message was given.
    if (isShown() && !whatFailed.isEmpty())
        MessageBar::showMessage(this, whatFailed + QStringLiteral(": ") + errorText(error));
}

void FullReportPage::run(QCoro::Task<> task, const QString &whatFailed)
{
    // The QPointer drops errors that arrive after the page is destroyed.
    startDetached(std::move(task), [self = QPointer<FullReportPage>(this), whatFailed](std::exception_ptr e) {
        if (self)
            self->showError(whatFailed, e);
    });
}

// ---- editing, saving, sending -------------------------------------------------------------

void FullReportPage::changed()
{
    // Any edit makes the report local again, so the banner stops showing it as synced.
    m_current.syncState = SyncState::local;
    // Not awaited: the store runs the writes in the order they were started, so the last edit
    // wins, and typing never waits for the disk.
    run(m_services.store.saveDraft(m_current), QStringLiteral("No se pudo guardar el borrador"));
    redraw();
}

QCoro::Task<> FullReportPage::_saveDraft()
{
    PageGuard guard = this->guard();
    m_current.status = QStringLiteral("draft");
    redraw();
    LocalReportStore store = m_services.store;
    // Saved first as the draft and then as a stored report; stops between the two if the page is
    // gone.
    co_await store.saveDraft(m_current);
    if (!guard)
        co_return;
    co_await store.saveReport(m_current);
    if (guard)
        MessageBar::showMessage(this, QStringLiteral("Borrador guardado en el móvil"));
}

QCoro::Task<> FullReportPage::_send()
{
    PageGuard guard = this->guard();
    // An incomplete report lists what is missing and stays unsent.
    const QStringList missing = m_current.validate();
    if (!missing.isEmpty()) {
        co_await DialogHost::message(this, QStringLiteral("Parte incompleto"),
                                     QStringLiteral("Revisa:\n\n") + missing.join(QLatin1Char('\n')));
        co_return;
    }

    m_current.status = QStringLiteral("sent");
    if (m_current.correctionStatus == QStringLiteral("requested"))
        m_current.correctionStatus = QStringLiteral("corrected");
    m_current.sentAt = DateTime::nowLocal();
    // The productivity figures are fixed at the moment of sending.
    m_current.freezeProductivitySnapshot();
    m_current.syncState = SyncState::pending;
    redraw();
    // What the push needs, taken before the first wait: the push belongs to the report, not to
    // this screen, and happens even if the screen is closed meanwhile.
    const std::shared_ptr<ReportSyncCoordinator> sync = cloudEnabled() ? m_services.sync : nullptr;
    const std::optional<AccessProfile> profile = m_profile;
    LocalReportStore store = m_services.store;
    // Awaited to its end, however long the disk takes: a failed save raises to the button, which
    // shows it, and a save that completes must never be reported as failed.
    QCoro::Task<> saving = store.saveReport(m_current);
    // The copy is taken before the wait, so edits made during the save or push do not change what
    // is pushed.
    const DailyReport sent = m_current;
    co_await std::move(saving);

    if (sync && profile) {
        // Started whether or not the screen is still shown; only what follows needs it.
        const std::optional<DailyReport> stored = co_await pushSent(sync, sent, *profile);
        if (!guard)
            co_return;
        // Only onto the same report with the same content: an edit made during the push stays unsynced.
        if (stored)
            ReportSyncCoordinator::applyOutcome(m_current, *stored);
    } else if (!guard) {
        co_return;
    }

    // The reload lets the list, and the productivity preview built from it, include the report
    // just sent.
    co_await _reloadReports();
    if (!guard)
        co_return;
    redraw();

    // The dialog text depends on whether the push left the report synced.
    const int answer = co_await DialogHost::open(this, sentDialog(m_current.syncState == SyncState::synced));
    if (!guard)
        co_return;
    if (answer == 1)
        _newReport();
    redraw();
}

void FullReportPage::_newReport()
{
    // The new report keeps the previous project and crew; a worker's profile crew overrides the
    // crew.
    DailyReport next = fresh(m_current.project);
    next.crewCode = m_current.crewCode;
    if (isWorker() && m_profile->crewCode() && !m_profile->crewCode()->isEmpty())
        next.crewCode = *m_profile->crewCode();
    setCurrentReport(std::move(next));
    // The fresh report is written as the draft, so reopening the app starts on it.
    run(m_services.store.saveDraft(m_current), QStringLiteral("No se pudo guardar el borrador"));
}

// ---- media -------------------------------------------------------------------------------

QCoro::Task<QStringList> FullReportPage::pickMedia()
{
    PageGuard guard = this->guard();
    try {
        const QStringList picked = co_await _pick();
        // A cancelled sheet or picker returns an empty list with no message.
        if (!guard || picked.isEmpty())
            co_return QStringList{};
        QStringList copies = co_await _persistPicked(picked);
        co_return guard ? copies : QStringList{};
    } catch (...) {
        if (guard)
            showError(QStringLiteral("No se pudieron añadir los archivos"), std::current_exception());
    }
    co_return QStringList{};
}

QCoro::Task<QStringList> FullReportPage::_pick()
{
    PageGuard guard = this->guard();
    const std::optional<int> choice = co_await BottomSheet::choose(this, QString(), mediaChoices());
    if (!guard || !choice)
        co_return QStringList{};
    const std::shared_ptr<Shell> shell = m_services.shell;
    // Choice 0 picks photos; any other choice picks one video.
    if (*choice == 0)
        co_return co_await shell->pickImages(this);
    const std::optional<QString> video = co_await shell->pickVideo(this);
    co_return video ? QStringList{*video} : QStringList{};
}

QCoro::Task<QStringList> FullReportPage::_persistPicked(QStringList pickedPaths)
{
    // The picked files are copied into the media folder of the current report's id.
    co_return co_await ReportMediaFolder::copyPicked(m_current.id, std::move(pickedPaths));
}

// ---- title-bar screens ---------------------------------------------------------------------

QCoro::Task<> FullReportPage::_history()
{
    PageGuard guard = this->guard();
    co_await _reloadReports();
    if (!guard)
        co_return;
    co_await ReportHistory::open(*this, m_services);
}

QCoro::Task<> FullReportPage::_openScreen(Screen screen, bool withReports)
{
    PageGuard guard = this->guard();
    if (withReports) {
        co_await _reloadReports();
        if (!guard)
            co_return;
    }
    Navigator *navigator = Navigator::of(this);
    // A missing navigator, or a screen it cannot open, shows a not-available message instead.
    if (!navigator || !navigator->open(screen, ScreenArgs{.profile = m_profile, .reports = m_reports}))
        MessageBar::showMessage(this, QStringLiteral("Esta pantalla aún no está disponible."));
}

QCoro::Task<> FullReportPage::_signOut()
{
    const std::shared_ptr<AuthService> auth = m_services.auth;
    // With no auth service, signing out does nothing.
    if (auth)
        co_await auth->signOut();
}

} // namespace zendrel
