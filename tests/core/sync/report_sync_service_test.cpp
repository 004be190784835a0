/*
 * Tests ReportSyncService directly against the local stack through the SyncTest fixture. They
 * cover revision numbering and the revision guard on pushes, worker and office rules, file uploads
 * and their storage paths, pulls that page through large results, row columns taking precedence
 * over the payload on read, soft deletion, and file-name sanitising in object paths. pushFailure
 * turns a push's AppError into its message so tests compare the user-facing text with the
 * constants. changeInCloud plays another writer by raising the row's revision through the admin
 * service.
 */
#include "core/sync/report_sync_service.h"

#include "sync_fixture.h"

#include <QSet>

#include <gtest/gtest.h>

namespace zendrel::test {
namespace {

// Expected when the push finds the cloud row already beyond the revision its copy was based on.
const QString kModifiedElsewhere = QStringLiteral(
    "El parte fue modificado desde otro dispositivo. No se ha sobrescrito ningún dato; revisa el conflicto desde oficina.");
// Expected when the row changes between the push's read and its guarded update.
const QString kNewerVersion = QStringLiteral("Conflicto de sincronización: existe una versión más reciente.");

// The text of the failure the push raises; empty when it succeeds.
QString pushFailure(const Pusher &p, DailyReport &r)
{
    try {
        await(p.service->push(r, p.profile));
    } catch (const AppError &e) {
        return e.message();
    }
    return {};
}

class ReportSyncServiceTest : public SyncTest {
protected:
    // What the office (or another device) does to a row: one revision further.
    void changeInCloud(const QString &id, const QString &project)
    {
        // Reads the current revision and writes it plus one, for example 2 to 3, with a new
        // project name.
        const Json current = row(id);
        await(admin->service().from(QStringLiteral("daily_reports"))
                  .update({{"project_name", project.toStdString()}, {"revision", current.at("revision").get<int>() + 1}})
                  .eq(QStringLiteral("id"), id)
                  .execute());
    }
};

TEST_F(ReportSyncServiceTest, RevisionsStartAtOneAndEveryUpdateIsGuardedByTheRevisionItWasBasedOn)
{
    const Pusher w = worker();
    DailyReport r = report(10, QStringLiteral("draft")); // a worker may keep changing a draft
    await(w.service->push(r, w.profile));
    EXPECT_EQ(r.cloudRevision, 1);
    Json stored = row(r.id);
    EXPECT_EQ(stored.at("revision"), 1);
    EXPECT_EQ(stored.at("created_by"), w.user.id.toStdString());
    EXPECT_EQ(stored.at("crew_id"), crewId.toStdString());
    EXPECT_EQ(stored.at("work_date"), "2025-03-10");
    EXPECT_EQ(stored.at("workday_type"), "normal");
    EXPECT_EQ(stored.at("productivity_light"), "amarillo");
    // Derived columns are written with the row: report(10) lands on 2025-03-10, with yellow light
    // and 90 m of trench.
    EXPECT_EQ(stored.at("trench_meters"), 90.0);
    EXPECT_EQ(stored.at("correction_status"), "none");
    // The stored payload is already marked synced.
    EXPECT_EQ(stored.at("payload").at("syncState"), "synced");
    EXPECT_EQ(stored.at("payload").at("id"), r.id.toStdString());

    r.other = QStringLiteral("segunda versión");
    await(w.service->push(r, w.profile));
    EXPECT_EQ(r.cloudRevision, 2);
    EXPECT_EQ(row(r.id).at("payload").at("other"), "segunda versión");

    // The office changed it since (revision 3): this copy, based on 2, is not written.
    changeInCloud(r.id, QStringLiteral("Proyecto de oficina"));
    r.other = QStringLiteral("tercera versión");
    // Based on 2 while the row is at 3: refused, and the office's change and revision 3 stay.
    EXPECT_EQ(pushFailure(w, r), kModifiedElsewhere);
    EXPECT_EQ(row(r.id).at("project_name"), "Proyecto de oficina");
    EXPECT_EQ(row(r.id).at("revision"), 3);

    // A copy that never knew a revision updates whatever is there, one step further.
    DailyReport unknown = r;
    unknown.cloudRevision = 0;
    // With cloudRevision 0 no guard applies, so it overwrites revision 3 and becomes 4.
    await(w.service->push(unknown, w.profile));
    EXPECT_EQ(unknown.cloudRevision, 4);
    EXPECT_EQ(row(r.id).at("revision"), 4);
}

TEST_F(ReportSyncServiceTest, ARowChangedBetweenReadAndUpdateIsNotOverwritten)
{
    const Pusher o = office();
    DailyReport r = report();
    await(o.service->push(r, o.profile));
    // The update is held at the gateway while someone else changes the row.
    const Json stall = admin->addFault({{"method", "PATCH"}, {"path", "/rest/v1/daily_reports"}, {"action", "stall"},
                                        {"stall_ms", 1500}, {"count", 1}});
    r.other = QStringLiteral("mi cambio");
    Started<void> push = start(o.service->push(r, o.profile));
    // No faults left means the held update has reached the gateway.
    ASSERT_TRUE(waitUntil([&] { return admin->faults().empty(); }, std::chrono::seconds(10)));
    changeInCloud(r.id, QStringLiteral("Cambio ajeno"));
    ASSERT_TRUE(waitUntil([&] { return push->finished; }, std::chrono::seconds(20)));
    ASSERT_TRUE(push->error);
    EXPECT_EQ(errorText(push->error), kNewerVersion);
    EXPECT_EQ(row(r.id).at("project_name"), "Cambio ajeno");
    // Revision 2 is the other writer's; the held update did not add a third.
    EXPECT_EQ(row(r.id).at("revision"), 2);
}

TEST_F(ReportSyncServiceTest, AWorkerPushesUnderItsOwnCrewAndCannotChangeASentRowButStillUploadsItsFiles)
{
    const Pusher w = worker();
    DailyReport r = report();
    r.crewCode = QStringLiteral("GRUPO-05"); // typed by hand
    await(w.service->push(r, w.profile));
    // The hand-typed crew code is replaced, in the column and in the payload, by the worker's own
    // crew.
    EXPECT_EQ(row(r.id).at("crew_code"), crewCode.toStdString());
    EXPECT_EQ(row(r.id).at("payload").at("crewCode"), crewCode.toStdString());

    // Sent, and no correction requested: the row stays as it is, the files go up.
    r.project = QStringLiteral("Otro proyecto");
    r.media = {file(QStringLiteral("a.jpg"), "foto A")};
    Incident incident;
    incident.id = newUuid();
    incident.files = {file(QStringLiteral("daño en acera.jpg"), "foto B")};
    r.incidents = {incident};
    await(w.service->push(r, w.profile));
    const Json after = row(r.id);
    // The project change is not written to the sent row and the revision stays 1, yet the files
    // below are uploaded.
    EXPECT_EQ(after.at("project_name"), "Proyecto Norte");
    EXPECT_EQ(after.at("revision"), 1);
    EXPECT_EQ(r.cloudRevision, 1);

    // Paths are user id, then report id, then "report" for report files or the incident id for
    // incident files.
    const QString base = w.user.id + QLatin1Char('/') + r.id + QLatin1Char('/');
    const Json media = await(admin->service().from(QStringLiteral("media_files"))
                                 .select(QStringLiteral("parent_type,incident_id,object_path,original_name,size_bytes,uploaded_by"))
                                 .eq(QStringLiteral("report_id"), r.id)
                                 .order(QStringLiteral("parent_type"), true)
                                 .execute());
    const Json expected = Json::array(
        {{{"parent_type", "report"}, {"incident_id", nullptr}, {"object_path", (base + "report/a.jpg").toStdString()},
          {"original_name", "a.jpg"}, {"size_bytes", 6}, {"uploaded_by", w.user.id.toStdString()}},
         {{"parent_type", "incident"}, {"incident_id", incident.id.toStdString()},
          {"object_path", (base + incident.id + "/da_o_en_acera.jpg").toStdString()},
          {"original_name", "daño en acera.jpg"}, {"size_bytes", 6}, {"uploaded_by", w.user.id.toStdString()}}});
    EXPECT_EQ(media, expected);
    EXPECT_EQ(await(admin->service().storage(QStringLiteral("report-media")).download(base + "report/a.jpg")), "foto A");
}

TEST_F(ReportSyncServiceTest, AMissingFileStopsThePushWithItsNameAfterTheRowIsSaved)
{
    const Pusher o = office();
    DailyReport r = report();
    r.media = {file(QStringLiteral("a.jpg"), "foto A"), root.path() + QStringLiteral("/no-esta.jpg")};
    EXPECT_EQ(pushFailure(o, r),
              QStringLiteral("Falta el archivo no-esta.jpg. El parte queda pendiente y no se marcará como sincronizado."));
    // The row is saved as revision 1 before the missing file stops the push, and the copy already
    // carries that revision.
    EXPECT_EQ(r.cloudRevision, 1);
    EXPECT_EQ(row(r.id).at("revision"), 1);
}

TEST_F(ReportSyncServiceTest, AWorkerWithoutCrewIsRefusedAndTheOfficeCreatesAnUnknownCrew)
{
    const Pusher crewless = pusher(AppRole::worker);
    DailyReport r = report();
    r.crewCode = QStringLiteral("grupo-sin-") + tag();
    // A worker profile without a crew is refused before anything is written.
    EXPECT_EQ(pushFailure(crewless, r), QStringLiteral("El trabajador no tiene una cuadrilla asignada."));

    const Pusher o = office();
    await(o.service->push(r, o.profile));
    // The office push created the crew, looked up by its code trimmed and upper-cased.
    const Json crew = await(admin->service().from(QStringLiteral("crews")).select(QStringLiteral("id,name"))
                                .eq(QStringLiteral("code"), r.crewCode.trimmed().toUpper()).single().execute());
    EXPECT_EQ(row(r.id).at("crew_id"), crew.at("id"));
    EXPECT_EQ(crew.at("name"), r.crewCode.toUpper().toStdString());
}

TEST_F(ReportSyncServiceTest, APullReadsEveryPageOfWhatThisUserMaySee)
{
    Json rows = Json::array();
    QSet<QString> ids;
    for (int i = 0; i < 2500; ++i) {
        const QString id = newUuid();
        ids.insert(id);
        // Spreads the dates over months 1–12 and days 1–28 so the sort order can be checked.
        const QString day = QStringLiteral("2025-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        rows.push_back({{"id", id.toStdString()}, {"crew_id", crewId.toStdString()}, {"crew_code", crewCode.toStdString()},
                        {"work_date", day.toStdString()}, {"status", "sent"},
                        {"payload", {{"id", id.toStdString()}, {"workDate", (day + "T00:00:00.000").toStdString()}}}});
    }
    await(admin->service().from(QStringLiteral("daily_reports")).insert(rows).execute(), std::chrono::seconds(120));

    const Pusher w = worker();
    // A stall of 0 with no count delays nothing; it only counts the GET requests of the pull.
    admin->addFault({{"method", "GET"}, {"path", "/rest/v1/daily_reports"}, {"action", "stall"}, {"stall_ms", 0}});
    const QList<DailyReport> pulled = await(w.service->pull(), std::chrono::seconds(120));
    // 2500 rows read in three pages: 1000, 1000 and 500.
    EXPECT_EQ(admin->faults().at(0).at("hits"), 3); // 1000, 1000, 500
    QSet<QString> got;
    for (const DailyReport &r : pulled) {
        got.insert(r.id);
        EXPECT_EQ(r.syncState, SyncState::synced);
    }
    EXPECT_EQ(pulled.size(), 2500);
    EXPECT_EQ(got, ids);
    // Pulled reports come newest work date first.
    EXPECT_TRUE(std::is_sorted(pulled.begin(), pulled.end(),
                               [](const DailyReport &a, const DailyReport &b) { return a.workDate > b.workDate; }));
}

TEST_F(ReportSyncServiceTest, ARowReadsBackWithTheRowsOwnStateOverItsPayload)
{
    const QString id = newUuid();
    await(admin->service().from(QStringLiteral("daily_reports"))
              .insert({{"id", id.toStdString()}, {"crew_id", crewId.toStdString()}, {"crew_code", crewCode.toStdString()},
                       {"work_date", "2025-03-10"}, {"status", "sent"}, {"productivity_light", "amarillo"},
                       {"productivity_red_below", 70.0}, {"productivity_green_from", 110.0},
                       {"correction_status", "none"}, {"client_updated_at", "2025-03-10T17:00:00Z"},
                       {"payload", {{"id", id.toStdString()}, {"workDate", "2025-03-10T00:00:00.000"},
                                    {"syncState", "pending"}, {"correctionStatus", "requested"}}}})
              .execute());
    const Pusher o = office();
    const std::optional<DailyReport> r = await(o.service->pullOne(id));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->syncState, SyncState::synced);
    EXPECT_EQ(r->correctionStatus, "none");
    EXPECT_EQ(r->correctionReason, "");
    // The row's "amarillo" is read back capitalised as "Amarillo".
    EXPECT_EQ(r->submittedLight, "Amarillo");
    EXPECT_EQ(r->submittedRedBelow, 70.0);
    EXPECT_EQ(r->submittedGreenFrom, 110.0);
    EXPECT_EQ(r->submittedFormula, Json::object());
    EXPECT_EQ(r->validatedOfficialMeters, std::nullopt);
    EXPECT_EQ(r->validatedOfficialId, "");
    // No revision was written to this row, yet it reads back as 1.
    EXPECT_EQ(r->cloudRevision, 1);
    // updatedAt comes from client_updated_at, 17:00 UTC.
    EXPECT_EQ(r->updatedAt, DateTime::utc(2025, 3, 10, 17));

    // The office deletes it: gone from every read.
    await(o.service->deleteAsOffice(id));
    EXPECT_EQ(await(o.service->pullOne(id)), std::nullopt);
    // Deletion is soft: the row stays with deleted_at set, but pullOne no longer returns it.
    EXPECT_FALSE(row(id).at("deleted_at").is_null());
}

TEST(ReportSyncObjectPath, KeepsOnlyTheAllowedCharactersOfTheFileName)
{
    // Each character outside letters, digits, '-', '_' and '.' becomes one underscore: space, '(',
    // 'ñ', ')' and the emoji give five after "Foto_1", and case is kept.
    EXPECT_EQ(ReportSyncService::objectPath("u", "r", "report", QStringLiteral("Foto 1 (ñ)😀.JPG")), "u/r/report/Foto_1_____.JPG");
    EXPECT_EQ(ReportSyncService::objectPath("u", "r", "i", "a-b_c.9.png"), "u/r/i/a-b_c.9.png");
}

} // namespace
} // namespace zendrel::test
