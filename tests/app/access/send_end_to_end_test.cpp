#include "access_fixture.h"

#include "common/uuid.h"
#include "core/sync/report_sync_coordinator.h"
#include "features/reports/presentation/sync_banner.h"
#include "ui/dialog_host.h"
#include "ui/kit_dialog.h"

#include <QDir>

using namespace zendrel;
using namespace zendrel::test;
using View = AuthGate::View;

namespace {

// A crew's whole day against the local stack: signing in, sending with photos, and the same
// sending without a network, caught up by the next opening of the editor.
class SendEndToEnd : public AccessTest {
protected:
    // A holiday (nothing else to fill in) with two photos, left as the draft the editor opens.
    DailyReport draftWithPhotos(const QString &crewCode, int day)
    {
        DailyReport r(newUuid(), QStringLiteral("Proyecto Norte"), QStringLiteral("DP-7"), DateTime::local(2026, 12, day));
        r.crewCode = crewCode;
        r.dayType = WorkdayType::holiday;
        for (int k = 0; k < 2; ++k) {
            r.media.append(writeFile(appRoot->path(), QStringLiteral("foto-%1-%2.jpg").arg(day).arg(k),
                                     QByteArray(4096, char('x' + k))));
        }
        await(services.store.saveDraft(r));
        return r;
    }

    int objectsOf(const TestUser &user, const QString &reportId)
    {
        return int(admin->sqlLines(QStringLiteral("select name from storage.objects where bucket_id = 'report-media' "
                                                  "and name like '%1/%2/%%'").arg(user.id, reportId))
                       .size());
    }

    QString sendAndReadTheDialog(FullReportPage *editor)
    {
        click(editor->findChild<QPushButton *>(QStringLiteral("sendReport")));
        KitDialog *dialog = waitForDialog(30s);
        if (!dialog)
            return QStringLiteral("(no dialog)");
        const QString title = dialog->title();
        dialog->press(dialog->buttonTexts().constLast());
        waitUntil([] { return DialogHost::current() == nullptr; });
        return title;
    }
};

TEST_F(SendEndToEnd, AWorkerSendsWithPhotosAndAnOfflineSendingIsPushedByTheNextOpening)
{
    const QString code = QStringLiteral("GRUPO-%1").arg(tag());
    const TestUser user = admin->makeUser(QStringLiteral("worker"), admin->makeCrew(code));
    const DailyReport first = draftWithPhotos(code, 1);
    startGate();
    // Other tests publish newer builds on the shared stack; the version check is not this test's subject.
    services.updates = nullptr;
    signInThroughTheScreen(user);
    ASSERT_TRUE(reaches(View::Inside));
    auto *editor = shown<FullReportPage>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitUntil([&] { return editor->currentReport().id == first.id && !services.sync->isSynchronizing(); }, 30s));

    EXPECT_EQ(sendAndReadTheDialog(editor), QStringLiteral("Parte sincronizado"));
    const Json row = await(admin->service().from(QStringLiteral("daily_reports")).select(QStringLiteral("id,status"))
                               .eq(QStringLiteral("id"), first.id).maybeSingle().execute());
    ASSERT_TRUE(row.is_object());
    EXPECT_EQ(row.at("status"), "sent");
    EXPECT_EQ(objectsOf(user, first.id), 2);

    // The network goes: the sending is kept on the device and says so.
    const DailyReport second = draftWithPhotos(code, 2);
    navigator->setRoot(new FullReportPage(services, editor->profile()));
    editor = shown<FullReportPage>();
    ASSERT_TRUE(waitUntil([&] { return editor->currentReport().id == second.id && !services.sync->isSynchronizing(); }, 30s));
    admin->addFault({{"path", "/rest/v1/*"}, {"action", "drop"}});
    admin->addFault({{"path", "/storage/v1/*"}, {"action", "drop"}});
    EXPECT_EQ(sendAndReadTheDialog(editor), QStringLiteral("Parte guardado"));
    auto *banner = editor->findChild<SyncBanner *>(QStringLiteral("syncBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->stateText(), QStringLiteral("Error de sincronización"));
    QList<DailyReport> stored = await(services.store.loadReports());
    const auto find = [&](const QString &id) {
        for (const DailyReport &r : std::as_const(stored)) {
            if (r.id == id)
                return r;
        }
        return DailyReport();
    };
    EXPECT_EQ(find(second.id).syncState, SyncState::failed);
    EXPECT_FALSE(find(second.id).syncError.isEmpty());

    // Back online, the next opening of the editor pushes it.
    admin->clearFaults();
    navigator->setRoot(new FullReportPage(services, editor->profile()));
    ASSERT_TRUE(waitUntil([&] {
        stored = await(services.store.loadReports());
        return find(second.id).syncState == SyncState::synced;
    }, 30s));
    EXPECT_EQ(objectsOf(user, second.id), 2);
}

} // namespace
