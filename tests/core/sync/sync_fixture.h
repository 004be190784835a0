#pragma once

// A crew of its own on the local stack, people who push for it, and a fresh local store.

#include "common/uuid.h"
#include "core/sync/report_sync_service.h"
#include "features/reports/data/local_report_store.h"
#include "support/devstack.h"
#include "support/test_env.h"

#include <QDir>

#include <memory>

namespace zendrel {

inline void PrintTo(const DailyReport &report, std::ostream *out) { *out << report.toJson().dump(); }

namespace test {

// One signed-in person: the profile the application would load, a client and a service over it.
struct Pusher {
    TestUser user;
    AccessProfile profile;
    std::shared_ptr<SupabaseClient> client;
    std::shared_ptr<ReportSyncService> service;
};

class SyncTest : public StackTest {
protected:
    explicit SyncTest(const char *variable = "DEVSTACK_ENV_FILE") : StackTest(variable) {}

    void SetUp() override
    {
        StackTest::SetUp();
        if (IsSkipped())
            return;
        await(LocalReportStore::closeForTesting());
        crewCode = QStringLiteral("GRUPO-03-") + tag();
        crewId = admin->makeCrew(crewCode);
    }

    void TearDown() override
    {
        if (!admin)
            return;
        admin->clearFaults();
        LocalReportStore::failOperationForTesting(-1);
        await(LocalReportStore::closeForTesting());
    }

    Pusher pusher(AppRole role, const QString &crew = {}, const QString &code = {})
    {
        const TestUser user = admin->makeUser(appRoleName(role), crew);
        std::shared_ptr<SupabaseClient> client = signedIn(user);
        Pusher p{user,
                 AccessProfile(user.id, user.email, role, crew.isEmpty() ? std::nullopt : std::optional(crew),
                               code.isEmpty() ? std::nullopt : std::optional(code)),
                 client, std::make_shared<ReportSyncService>(client)};
        return p;
    }
    Pusher worker() { return pusher(AppRole::worker, crewId, crewCode); }
    Pusher office() { return pusher(AppRole::office); }

    // A report of this crew with 90 m of trench, sent (pending) unless `status` says otherwise.
    DailyReport report(int day = 10, const QString &status = QStringLiteral("sent"))
    {
        DailyReport r(newUuid(), QStringLiteral("Proyecto Norte"), QStringLiteral("DP-12"), DateTime::local(2025, 3, day));
        r.crewCode = crewCode;
        Dig trench = Dig::newTrench(newUuid());
        trench.meters = 90;
        r.trenches.append(trench);
        r.status = status;
        if (status == QLatin1String("sent")) {
            r.sentAt = DateTime::local(2025, 3, day, 18);
            r.freezeProductivitySnapshot();
            r.syncState = SyncState::pending;
        }
        return r;
    }

    // The row as the server holds it, past row-level security; null when there is none.
    Json row(const QString &id)
    {
        return await(admin->service().from(QStringLiteral("daily_reports")).select().eq(QStringLiteral("id"), id)
                         .maybeSingle().execute());
    }

    // A file of `bytes` in this test's folder.
    QString file(const QString &name, const QByteArray &bytes) { return writeFile(root.path(), name, bytes); }

    ScopedAppRoot root;
    LocalReportStore store;
    QString crewCode;
    QString crewId;
};

} // namespace test
} // namespace zendrel
