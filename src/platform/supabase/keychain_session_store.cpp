/*
 * Keeps the session bytes in the platform credential store through QtKeychain jobs, each driven by
 * runJob under a time limit. Every save and clear also updates m_memory first. When a job fails,
 * the store switches for good to that in-memory copy and logs the reason once. After the switch,
 * all three operations touch only m_memory. An entry that simply does not exist is not treated as
 * a failure.
 */
#include "platform/supabase/keychain_session_store.h"

#include "platform/supabase/change_notifier.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <chrono>
#include <memory>

namespace zendrel {

namespace {

// A credential store that waits for an unlock prompt must not hold the start-up forever.
constexpr std::chrono::seconds kJobLimit{10};

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QByteArray data;
};

// Runs a started job to its end or to the limit. A job that outlives the limit deletes itself
// when it ends; the caller treats it as an unavailable store.
template<typename JobT>
QCoro::Task<JobOutcome> runJob(JobT *job)
{
    // The job must survive its finished signal so that its error and data can still be read after
    // the await; deletion is arranged again at the end.
    job->setAutoDelete(false);
    // Connected before start(): a backend that fails at once reports before any await begins.
    auto notifier = std::make_shared<ChangeNotifier>();
    auto finished = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, notifier.get(), [finished, n = notifier.get()] {
        *finished = true;
        emit n->changed();
    });
    job->start();
    // Awaited only if the job did not already finish inside start(). Waiting for a signal that has
    // already fired would only return at the time limit.
    if (!*finished)
        co_await qCoro(notifier.get(), &ChangeNotifier::changed, kJobLimit);
    JobOutcome out;
    if (!*finished) {
        // A job still running past the limit is left to delete itself when it ends, since nothing
        // waits for it any more.
        job->setAutoDelete(true);
        out.error = QKeychain::OtherError;
        out.errorString = QStringLiteral("el almacén de credenciales no respondió");
        co_return out;
    }
    out.finished = true;
    out.error = job->error();
    out.errorString = job->errorString();
    // Only read jobs carry data; for write and delete jobs this branch is not compiled.
    if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>)
        out.data = job->binaryData();
    job->deleteLater();
    co_return out;
}

} // namespace

KeychainSessionStore::KeychainSessionStore(QString service, QString key, std::function<void(const QString &)> log)
    : m_service(std::move(service)), m_key(std::move(key)), m_log(std::move(log))
{
}

void KeychainSessionStore::fallBack(const QString &why)
{
    // The switch is one-way and logged at most once per store.
    if (m_fallback)
        return;
    m_fallback = true;
    if (m_log)
        m_log(QStringLiteral("No hay un almacén de credenciales disponible (%1): la sesión se conservará solo "
                             "durante esta ejecución.")
                  .arg(why));
}

QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::load()
{
    if (m_fallback)
        co_return std::optional<QByteArray>(m_memory);
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_key);
    job->setInsecureFallback(false);
    const JobOutcome out = co_await runJob(job);
    // On success the stored bytes are returned as they are, even when empty.
    if (out.error == QKeychain::NoError)
        co_return QByteArray(out.data);
    // EntryNotFound means there is no saved session, so there is no switch; the answer then comes
    // from m_memory, which holds whatever this run has saved.
    if (out.error != QKeychain::EntryNotFound)
        fallBack(out.errorString);
    co_return std::optional<QByteArray>(m_memory);
}

QCoro::Task<> KeychainSessionStore::save(QByteArray session)
{
    // Set before the job runs so that, if the job fails, the fallback already holds this session.
    m_memory = session;
    if (m_fallback)
        co_return;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    job->setInsecureFallback(false);
    job->setBinaryData(session);
    const JobOutcome out = co_await runJob(job);
    if (out.error != QKeychain::NoError)
        fallBack(out.errorString);
}

QCoro::Task<> KeychainSessionStore::clear()
{
    m_memory.reset();
    if (m_fallback)
        co_return;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_key);
    job->setInsecureFallback(false);
    const JobOutcome out = co_await runJob(job);
    // Deleting an entry that does not exist counts as success.
    if (out.error != QKeychain::NoError && out.error != QKeychain::EntryNotFound)
        fallBack(out.errorString);
}

} // namespace zendrel
