/*
 * Runs against a live backend stack. A worker signs in, and the test pushes a sent report with a
 * photo and a fake video through the sync coordinator. It then checks the rows and bucket bytes
 * the push left, and what ReportDetailPage shows of them. SetUp builds the crew, user, session and
 * sync services that the test reaches through services and profile. The page's cloud card is found
 * by object names and polled until its file lines and thumbnail have loaded.
 */
#include "features/reports/presentation/report_detail_page.h"

#include "common/uuid.h"
#include "core/sync/report_sync_coordinator.h"
#include "core/sync/report_sync_service.h"
#include "platform/supabase/storage_bucket.h"
#include "platform/supabase/supabase_client.h"
#include "support/stack_screen_fixture.h"
#include "ui/card.h"
#include "ui/image_view.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

using namespace zendrel;
using namespace zendrel::test;
using namespace std::chrono_literals;

namespace {

// A crew member's synced report with a photo and a video in the bucket, opened in the detail page
// over the crew member's own session.
class ReportDetailStack : public StackScreenTest {
protected:
    void SetUp() override
    {
        StackScreenTest::SetUp();
        // When the base SetUp has marked the test skipped, none of the backend calls below are
        // made.
        if (IsSkipped())
            return;
        crewCode = QStringLiteral("GRUPO-11-") + tag();
        const QString crewId = admin->makeCrew(crewCode);
        user = admin->makeUser(QStringLiteral("worker"), crewId);
        profile = AccessProfile(user.id, user.email, AppRole::worker, crewId, crewCode);
        auto client = std::make_shared<SupabaseClient>(stack.options());
        // The client is signed in as the worker before the sync services are built on it, so the
        // push runs under the worker's own session rather than the admin's.
        await(client->auth().signInWithPassword(user.email, user.password));
        services.backend = client;
        services.reportSync = std::make_shared<ReportSyncService>(client);
        services.sync = std::make_shared<ReportSyncCoordinator>(services.store, services.reportSync);
    }

    QString file(const QString &name, const QByteArray &bytes) { return writeFile(folder.path(), name, bytes); }

    // Gathers the text of every label below w, used to match file lines by content and to print
    // what the card showed when a wait fails.
    QStringList texts(QWidget *w) const
    {
        QStringList all;
        for (QLabel *label : w->findChildren<QLabel *>())
            all << label->text();
        return all;
    }

    QTemporaryDir folder;
    QString crewCode;
    TestUser user;
    // Holds empty values until SetUp replaces it with the profile of the created user and crew.
    AccessProfile profile{{}, {}, AppRole::worker, std::nullopt, std::nullopt};
};

TEST_F(ReportDetailStack, SyncedPhotoIsListedByNameAndShownFromItsSignedAddress)
{
    // A photo of one flat colour, so that the thumbnail shows whether its bytes came through.
    QImage photo(320, 200, QImage::Format_RGB32);
    photo.fill(QColor(20, 140, 60));
    const QString photoPath = QDir(folder.path()).filePath(QStringLiteral("zanja terminada.jpg"));
    ASSERT_TRUE(photo.save(photoPath, "JPG", 95));

    DailyReport r(newUuid(), QStringLiteral("Proyecto Sur"), QStringLiteral("DP-4"), DateTime::local(2025, 4, 2));
    r.crewCode = crewCode;
    r.status = QStringLiteral("sent");
    r.sentAt = DateTime::local(2025, 4, 2, 18);
    r.freezeProductivitySnapshot();
    r.syncState = SyncState::pending;
    r.media = {photoPath, file(QStringLiteral("cruce.mp4"), "not really a film")};
    // pushOne returns the report as the push left it, waited on for up to 60 s. Any state other
    // than synced fails with the stored sync error.
    r = await(services.sync->pushOne(r, profile), 60s);
    ASSERT_EQ(r.syncState, SyncState::synced) << r.syncError.toStdString();

    // What the backend holds: one row per file, the photo's bytes in the bucket.
    const Json rows = await(admin->service().from(QStringLiteral("media_files"))
                                .select(QStringLiteral("object_path,original_name"))
                                .eq(QStringLiteral("report_id"), r.id)
                                .execute());
    // One media_files row is expected for each local file: the photo and the video.
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    QString photoObject;
    for (const Json &row : rows) {
        if (row.at("original_name") == "zanja terminada.jpg")
            photoObject = QString::fromStdString(row.at("object_path").get<std::string>());
    }
    ASSERT_FALSE(photoObject.isEmpty()) << rows.dump();
    QFile original(photoPath);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Downloading with the admin's service session shows that the bucket holds exactly the
    // original photo bytes.
    EXPECT_EQ(await(admin->service().storage(QStringLiteral("report-media")).download(photoObject)), original.readAll());

    auto *page = show(new ReportDetailPage(services, r, DailyProductivity::fromReports({r})));
    auto *cloud = page->findChild<Card *>(QStringLiteral("cloudMedia"));
    ASSERT_NE(cloud, nullptr);
    // The card fills in asynchronously, so the test polls for up to 20 s for both cloudFile lines.
    // If they never appear, it prints every label text.
    ASSERT_TRUE(waitUntil([&] { return cloud->findChildren<QWidget *>(QStringLiteral("cloudFile")).size() == 2; }, 20s))
        << texts(cloud).join(QStringLiteral(" | ")).toStdString();

    QWidget *photoLine = nullptr;
    QWidget *videoLine = nullptr;
    for (QWidget *line : cloud->findChildren<QWidget *>(QStringLiteral("cloudFile"))) {
        EXPECT_TRUE(texts(line).contains(QStringLiteral("Disponible en la nube")));
        if (texts(line).contains(QStringLiteral("zanja terminada.jpg")))
            photoLine = line;
        if (texts(line).contains(QStringLiteral("cruce.mp4")))
            videoLine = line;
    }
    ASSERT_NE(photoLine, nullptr);
    ASSERT_NE(videoLine, nullptr);
    EXPECT_EQ(videoLine->findChild<ImageView *>(), nullptr) << "a film has no thumbnail";

    auto *thumb = photoLine->findChild<ImageView *>(QStringLiteral("thumbnail"));
    ASSERT_NE(thumb, nullptr);
    // The thumbnail loads in the background. Once it leaves Loading it must be Ready; otherwise
    // its error text is printed.
    ASSERT_TRUE(waitUntil([&] { return thumb->state() != ImageView::State::Loading; }, 20s));
    ASSERT_EQ(thumb->state(), ImageView::State::Ready) << thumb->errorText().toStdString();
    ASSERT_FALSE(thumb->image().isNull());
    // Drawn cropped to its square, the photo's own colour reaches the thumbnail's corners.
    const QImage painted = thumb->grab().toImage();
    const QColor centre = painted.pixelColor(painted.rect().center());
    EXPECT_LT(std::abs(centre.green() - 140), 12) << centre.name().toStdString();
    // The photo is 320 × 200, wider than tall. Cropped to a square, it covers the whole thumbnail,
    // so the pixel one row below the top centre is also within 12 of green 140, not a blank band.
    const QColor edge = painted.pixelColor(painted.width() / 2, 1);
    EXPECT_LT(std::abs(edge.green() - 140), 12) << "no band above a wide photo: " << edge.name().toStdString();
}

} // namespace
