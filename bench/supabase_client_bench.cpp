// The backend client against the local stack: 1,000 small REST reads one after another, and
// 10,000 report rows pulled in pages of 1,000 (the synchronisation's pull). Each is measured
// beside the same requests made by one curl process over one kept-alive connection, the floor
// for a client; the client benchmarks report their time as a multiple of curl's ("x_curl").
//
// Uses the stack named by DEVSTACK_ENV_FILE, or starts one of its own for the run.

#include "platform/supabase/supabase_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

using namespace zendrel;
using Json = nlohmann::ordered_json;

namespace {

// Each small-read benchmark iteration makes this many reads: the curl configuration lists 1,000
// URLs, and the client loop awaits 1,000 queries one after the other.
constexpr int kSmallReads = 1000;
// With these values there are 10,000 / 1,000 = 10 pages. The curl configuration lists exactly 10
// URLs. The client keeps reading until it gets a short page, so its 11th request returns no rows
// and ends the pull.
constexpr int kRows = 10000;
constexpr int kPage = 1000;

// Drives the event loop until the task ends (benchmark harness only).
template<typename T>
T run(QCoro::Task<T> task)
{
    // A void task stores a bool here, so one std::optional type serves both cases. For a void
    // task, emplace(true) only records that the task completed.
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
    // The coroutine reports through pointers to this frame's locals. Those locals outlive it
    // because run does not return until the coroutine has set the flag.
    [](QCoro::Task<T> t, auto *out, std::exception_ptr *err, bool *flag) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                out->emplace(true);
            } else {
                out->emplace(co_await std::move(t));
            }
        } catch (...) {
            *err = std::current_exception();
        }
        *flag = true;
    }(std::move(task), &value, &error, &done);
    // WaitForMoreEvents blocks until an event arrives, so the loop sleeps between network replies.
    // Each reply is delivered as an event that resumes the awaited task.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // A failure inside the task is rethrown on the caller's stack, so a failing step in seed
    // reaches the catch in main.
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// Shared state for the whole run. main builds it, and seed and every benchmark function read it
// through the global pointer.
struct World {
    QHash<QString, QString> env;
    std::unique_ptr<SupabaseClient> client;  // signed in as an office user
    QString crewId;
    QTemporaryDir dir;
    // The keys are "small", "small_client", "pages" and "pages_client". A client entry divides by
    // its curl entry, so the curl benchmarks must have run first.
    std::map<std::string, double> seconds;   // mean seconds per iteration, by benchmark
};
// main sets this before seed or any benchmark runs, and every helper below dereferences it without
// a check.
World *world = nullptr;

// Parses KEY=VALUE lines. The split is at the first '=', so "A=b=c" gives key "A" and value "b=c".
// A later duplicate key replaces the earlier one.
QHash<QString, QString> readEnv(const QString &path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the local stack's env file " + path.toStdString());
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no '=' (eq is -1) and lines that start with '=' (eq is 0), which would
        // otherwise give an empty key.
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1);
        // Strips one pair of single quotes, so KEY='abc' gives abc. The size check leaves a lone
        // "'" as it is, because that one character both starts and ends with a quote.
        if (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')) && value.size() >= 2)
            value = value.mid(1, value.size() - 2);
        values.insert(line.left(eq), value);
    }
    return values;
}

// The URL and CA file come from the env file; the caller chooses between the secret and
// publishable key. Each client gets its own MemorySessionStore instance, so the service client and
// the signed-in client hold separate sessions.
SupabaseClientOptions optionsFor(const QHash<QString, QString> &env, const QString &key)
{
    SupabaseClientOptions o;
    o.url = env.value(QStringLiteral("SUPABASE_URL"));
    o.key = key;
    o.extraCaFile = env.value(QStringLiteral("SUPABASE_CA_FILE"));
    o.sessionStore = std::make_shared<MemorySessionStore>();
    o.requestTimeout = std::chrono::seconds(60);
    return o;
}

// An office account and 10,000 report rows of one crew, made with the service key.
void seed(World &w)
{
    const QString secret = w.env.value(QStringLiteral("SUPABASE_SECRET_KEY"));
    SupabaseClient service(optionsFor(w.env, secret));
    // Eight characters of a random UUID make the email, username and crew code distinct on each
    // run, so repeated runs on one stack create new rows instead of clashing.
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const QString email = QStringLiteral("bench-%1@zendrel.test").arg(tag);
    const QString password = QStringLiteral("Clave-Bench-1");

    // The admin user endpoint is called directly with the secret key as bearer. withSession is
    // false, so no session token is added to this request.
    HttpRequest create;
    create.method = "POST";
    create.url = service.endpoint(QStringLiteral("/auth/v1/admin/users"));
    create.withSession = false;
    create.headers = {{"Authorization", "Bearer " + secret.toUtf8()}, {"Content-Type", "application/json"}};
    // email_confirm marks the account as confirmed, so the password sign-in at the end of seed can
    // succeed at once.
    create.body = QByteArray::fromStdString(
        Json{{"email", email.toStdString()}, {"password", password.toStdString()}, {"email_confirm", true}}.dump());
    const HttpResponse created = run(service.send(create));
    // The response body is included in the error, and main's catch prints it before returning
    // status 1.
    if (!created.ok())
        throw std::runtime_error("cannot create the benchmark account: " + created.body.toStdString());
    const std::string userId = parseJsonBody(created).at("id").get<std::string>();
    // The profile row gives the new account the office role without a forced password change. The
    // benchmark client signs in as that account.
    run(service.from(QStringLiteral("profiles"))
            .insert({{"id", userId}, {"username", ("BENCH-" + tag).toStdString()}, {"role", "office"},
                     {"active", true}, {"must_change_password", false}})
            .execute());
    // The select and single calls make the insert return the created row as one object, so its id
    // can be read directly.
    const Json crew = run(service.from(QStringLiteral("crews"))
                              .insert({{"code", ("BENCH-" + tag).toStdString()}, {"name", "Bench"}})
                              .select(QStringLiteral("id")).single().execute());
    w.crewId = QString::fromStdString(crew.at("id").get<std::string>());

    // Rows shaped like a synchronised report: the columns and a payload of about 1.5 kB.
    Json payload = {{"id", "x"}, {"crewCode", ("BENCH-" + tag).toStdString()}, {"project", "FTTH Centro"}, {"dp", "DP-101"},
                    {"digs", Json::array()}, {"connections", Json::array()}, {"incidents", Json::array()}};
    for (int i = 0; i < 8; ++i)
        payload["digs"].push_back({{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                                   {"street", "Calle Mayor"}, {"meters", 12.5 + i}, {"width", 0.4}, {"depth", 0.6},
                                   {"surface", "Acera"}, {"notes", "Zanja en acera con reposición de baldosa"}});
    // Ten requests of 1,000 rows each. The 120-second timeout on each request replaces the 60
    // seconds set in optionsFor.
    for (int batch = 0; batch < kRows / kPage; ++batch) {
        Json rows = Json::array();
        for (int i = 0; i < kPage; ++i) {
            const int n = batch * kPage + i;
            rows.push_back({{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                            {"crew_id", w.crewId.toStdString()},
                            {"crew_code", ("BENCH-" + tag).toStdString()},
                            {"project_name", "FTTH Centro"},
                            {"dp_code", "DP-101"},
                            {"work_date", QDate(2024, 1, 1).addDays(n % 700).toString(Qt::ISODate).toStdString()},
                            {"workers", 4},
                            {"workday_type", "normal"},
                            {"status", "sent"},
                            {"productivity_light", "verde"},
                            {"trench_meters", 100.5},
                            {"productive_meters", 120.0},
                            {"payload", payload},
                            {"revision", 1}});
        }
        run(service.from(QStringLiteral("daily_reports")).insert(rows).timeout(std::chrono::seconds(120)).execute());
    }

    // The benchmarks use this client, which has the publishable key and signs in as the seeded
    // account. curlConfig reads its access token afterwards.
    w.client = std::make_unique<SupabaseClient>(optionsFor(w.env, w.env.value(QStringLiteral("SUPABASE_PUBLISHABLE_KEY"))));
    run(w.client->auth().signInWithPassword(email, password));
}

// The filter is on a single crew id, so each read returns at most one row.
PostgrestQuery smallRead(SupabaseClient &c)
{
    return c.from(QStringLiteral("crews")).select(QStringLiteral("id,code")).eq(QStringLiteral("id"), world->crewId);
}

// The range is inclusive. For n = 3, it asks for rows 3000 to 3999. Rows with a deleted_at value
// are excluded.
PostgrestQuery page(SupabaseClient &c, int n)
{
    return c.from(QStringLiteral("daily_reports"))
        .select()
        .eq(QStringLiteral("crew_id"), world->crewId)
        .isNull(QStringLiteral("deleted_at"))
        .order(QStringLiteral("work_date"), true, true)
        .range(qint64(n) * kPage, qint64(n) * kPage + kPage - 1);
}

// The URL is built from the query's own items, so curl sends the same filters as the client, with
// each key and value percent-encoded.
QString urlOf(const QString &table, const PostgrestQuery &q)
{
    QStringList parts;
    for (const auto &[key, value] : q.queryItems())
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value)));
    return world->env.value(QStringLiteral("SUPABASE_URL")) + QStringLiteral("/rest/v1/") + table + QLatin1Char('?') + parts.join('&');
}

// One curl process making the requests one after another over one connection, as the client does.
QString curlConfig(const QString &name, const QStringList &urls, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    // The file is written inside the run's QTemporaryDir, which is removed when World is
    // destroyed.
    const QString path = world->dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the curl configuration");
    // With "fail", curl exits non-zero on an HTTP error status, so runCurl throws and the run
    // fails instead of timing error responses.
    QByteArray text = "silent\nshow-error\nfail\ncacert = \"" + world->env.value(QStringLiteral("SUPABASE_CA_FILE")).toUtf8() + "\"\n";
    text += "header = \"apikey: " + world->env.value(QStringLiteral("SUPABASE_PUBLISHABLE_KEY")).toUtf8() + "\"\n";
    // This dereferences the client's session. seed must already have signed in, or there is no
    // token to read.
    text += "header = \"Authorization: Bearer " + world->client->auth().session()->accessToken.toUtf8() + "\"\n";
    for (const auto &[name, value] : headers)
        text += "header = \"" + name + ": " + value + "\"\n";
    // Each url is followed by its own output line. curl pairs them in order and discards every
    // body.
    for (const QString &url : urls)
        text += "url = \"" + url.toUtf8() + "\"\noutput = \"/dev/null\"\n";
    file.write(text);
    return path;
}

void runCurl(const QString &config)
{
    // QProcess::execute blocks until curl exits and returns its exit code. It returns a negative
    // value if curl cannot start or crashes, and that also throws.
    if (QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-K"), config}) != 0)
        throw std::runtime_error("curl failed");
}

// Mean time per iteration is the total divided by the iteration count. For example, 1.5 s over 3
// iterations is 0.5 s. Against a curl mean of 0.25 s, x_curl is 2.0.
void record(benchmark::State &state, const std::string &name, double totalSeconds, const std::string &floor = {})
{
    const double mean = totalSeconds / double(state.iterations());
    world->seconds[name] = mean;
    // If the curl benchmark was filtered out or has not run, no x_curl counter is set. The mean is
    // still stored.
    if (!floor.empty() && world->seconds.count(floor))
        state.counters["x_curl"] = mean / world->seconds[floor];
}

void BM_SmallReads_Curl(benchmark::State &state)
{
    QStringList urls;
    for (int i = 0; i < kSmallReads; ++i)
        urls.append(urlOf(QStringLiteral("crews"), smallRead(*world->client)));
    const QString config = curlConfig(QStringLiteral("small.curl"), urls, {{"Accept", "application/json"}});
    // The timer starts after the URLs and configuration are built, so only the curl runs are
    // measured.
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        runCurl(config);
    record(state, "small", t.nsecsElapsed() / 1e9);
}

void BM_SmallReads_Client(benchmark::State &state)
{
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        for (int i = 0; i < kSmallReads; ++i)
            benchmark::DoNotOptimize(run(smallRead(*world->client).execute()));
    }
    record(state, "small_client", t.nsecsElapsed() / 1e9, "small");
}

void BM_PullPages_Curl(benchmark::State &state)
{
    QStringList urls;
    for (int n = 0; n < kRows / kPage; ++n)
        urls.append(urlOf(QStringLiteral("daily_reports"), page(*world->client, n)));
    const QString config = curlConfig(QStringLiteral("pages.curl"), urls, {{"Accept", "application/json"}});
    QElapsedTimer t;
    t.start();
    for (auto _ : state)
        runCurl(config);
    record(state, "pages", t.nsecsElapsed() / 1e9);
}

void BM_PullPages_Client(benchmark::State &state)
{
    QElapsedTimer t;
    t.start();
    for (auto _ : state) {
        size_t rows = 0;
        // Pages are read until one comes back with fewer than kPage rows. This works without
        // knowing the row count in advance.
        for (int n = 0;; ++n) {
            const Json got = run(page(*world->client, n).execute());
            rows += got.size();
            if (got.size() < size_t(kPage))
                break;
        }
        // SkipWithError marks this benchmark as failed in the report. The time is still recorded
        // afterwards.
        if (rows != size_t(kRows))
            state.SkipWithError("the pull did not return every row");
    }
    record(state, "pages_client", t.nsecsElapsed() / 1e9, "pages");
}

} // namespace

// The benchmarks run in registration order, so each curl floor is recorded before its client
// benchmark. Real time is used because the work is waiting on the network and a child process.
BENCHMARK(BM_SmallReads_Curl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SmallReads_Client)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PullPages_Curl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PullPages_Client)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char **argv)
{
    // The QCoreApplication must exist before any client is built, because run drives its event
    // loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    World w;
    world = &w;
    QString envFile = qEnvironmentVariable("DEVSTACK_ENV_FILE");
    // The devstack script is found relative to this source file's compile-time path, not the
    // working directory.
    const QString devstack = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../scripts/devstack"));
    const bool own = envFile.isEmpty();
    if (own) {
        envFile = w.dir.filePath(QStringLiteral("devstack.env"));
        // The script writes the new stack's env file into the temporary directory, and readEnv
        // then loads it.
        if (QProcess::execute(devstack, {QStringLiteral("start"), QStringLiteral("--env-file"), envFile}) != 0) {
            std::fprintf(stderr, "the local stack did not start\n");
            return 1;
        }
    }
    int status = 0;
    try {
        w.env = readEnv(envFile);
        seed(w);
        benchmark::RunSpecifiedBenchmarks();
        // Prints a ratio only for pairs where both halves ran.
        for (const auto &[what, floor] : {std::pair{"small_client", "small"}, std::pair{"pages_client", "pages"}}) {
            if (w.seconds.count(what) && w.seconds.count(floor))
                std::printf("%s: client %.1f ms, curl %.1f ms, ratio %.2f\n", what, w.seconds[what] * 1e3,
                            w.seconds[floor] * 1e3, w.seconds[what] / w.seconds[floor]);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        status = 1;
    }
    // The signed-in client is destroyed while its stack still exists, before a self-started stack
    // is stopped.
    w.client.reset();
    if (own)
        QProcess::execute(devstack, {QStringLiteral("stop"), QStringLiteral("--env-file"), envFile});
    benchmark::Shutdown();
    return status;
}
