/*
 * Exercises the update check against the local stack and the dialog that shows its offer. The
 * fixture signs in a worker and picks a base build number above every published one, so each
 * case's builds are counted from it. publish() inserts an app_versions row at base plus n, and
 * check() builds a SupabaseAppUpdateService for a running build string over a freshly signed-in
 * client and awaits its offer. Failure cases inject faults on the versions path through the admin,
 * and dialog cases show the offer over the root page and drive it with clicks and keys.
 */
#include "common/failures.h"
#include "core/updates/supabase_app_update_service.h"
#include "features/reports/presentation/update_offer_dialog.h"
#include "support/stack_screen_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zendrel;
using namespace zendrel::test;

namespace {

// A published version, with its build number counted from this case's base.
struct Published {
    int build;
    bool active = true;
    // A Json rather than a string, so a case can publish null notes with Json().
    Json notes = "Mejoras";
    bool mandatory = false;
};

class AppUpdateBackend : public StackScreenTest {
protected:
    void SetUp() override
    {
        StackScreenTest::SetUp();
        if (IsSkipped())
            return;
        worker = admin->makeUser(QStringLiteral("worker"));
        newBase();
    }

    // Other runs leave versions behind: this case's builds start above every published one, so
    // "build 12" here is base + 12.
    void newBase()
    {
        const Json top = await(admin->service()
                                   .from(QStringLiteral("app_versions"))
                                   .select(QStringLiteral("build_number"))
                                   .order(QStringLiteral("build_number"), true, true)
                                   .limit(1)
                                   .execute());
        // The query takes the highest published build_number; with 5012 there the base becomes
        // 6012, and with no rows it is 1000.
        base = top.empty() ? 1000 : top[0]["build_number"].get<qint64>() + 1000;
    }

    // With base 6012, build(12) is "6024", the string handed to the service as the running build.
    QString build(int n) const { return QString::number(base + n); }
    // versionOf(13) is "2.13.0"; the same n gives both the version name and the download link, so
    // a test can tell which row was offered.
    static QString versionOf(int n) { return QStringLiteral("2.%1.0").arg(n); }
    static QString urlOf(int n) { return QStringLiteral("https://descargas.example.invalid/zendrel-%1.exe").arg(n); }

    void publish(const Published &p)
    {
        await(admin->service()
                  .from(QStringLiteral("app_versions"))
                  .insert({{"platform", "windows"},
                           {"version_name", versionOf(p.build).toStdString()},
                           {"build_number", base + p.build},
                           {"download_url", urlOf(p.build).toStdString()},
                           {"mandatory", p.mandatory},
                           {"notes", p.notes},
                           {"active", p.active}})
                  .execute());
    }

    std::optional<UpdateOffer> check(const QString &runningBuild)
    {
        SupabaseAppUpdateService updates(signedIn(), runningBuild);
        return await(updates.check());
    }

    std::shared_ptr<SupabaseClient> signedIn()
    {
        std::shared_ptr<SupabaseClient> client = stack.client();
        await(client->auth().signInWithPassword(worker.email, worker.password));
        return client;
    }

    // Shows the offer over the root page; the returned task ends when the dialog closes.
    Started<void> show(UpdateOffer offer) { return start(showUpdateOffer(root, std::move(offer), shell)); }

    TestUser worker;
    qint64 base = 0;
};

TEST_F(AppUpdateBackend, OnlyTheNewestActiveBuildAboveTheRunningOneIsOffered)
{
    const struct {
        const char *name;
        std::vector<Published> published;
        int running;
        std::optional<int> offered;
    } cases[] = {
        {"the running build is the published one", {{12}}, 12, std::nullopt},
        {"of two newer builds the higher one", {{13}, {15}}, 12, 15},
        {"an inactive higher build is ignored", {{13}, {20, false}}, 12, 13},
        {"an older published build is no offer", {{11}}, 12, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new base per case puts every row published by earlier cases below base plus the
        // running build, so leftovers are never offered; after the second case publishes 15, the
        // third case still sees only its own 13 and 20.
        newBase();
        for (const Published &p : c.published)
            publish(p);
        const std::optional<UpdateOffer> offer = check(build(c.running));
        // ASSERT stops the case before offer is dereferenced when its presence differs from the
        // expected one.
        ASSERT_EQ(offer.has_value(), c.offered.has_value());
        if (c.offered) {
            EXPECT_EQ(offer->versionName, versionOf(*c.offered));
            EXPECT_EQ(offer->downloadUrl, urlOf(*c.offered));
            EXPECT_EQ(offer->notes, QStringLiteral("Mejoras"));
            EXPECT_FALSE(offer->mandatory);
        }
    }
}

TEST_F(AppUpdateBackend, ARunningBuildThatIsNotANumberCountsAsZero)
{
    publish({13});
    // "dev" counts as build zero, which lies below base + 13, so the published row is offered.
    const std::optional<UpdateOffer> offer = check(QStringLiteral("dev"));
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->versionName, versionOf(13));
}

TEST_F(AppUpdateBackend, FailuresAreRecordedAsUpdateWarningsAndOfferNothing)
{
    publish({13});
    const struct {
        const char *name;
        Json fault;
    } cases[] = {
        {"no answer from the backend", {{"action", "status"}, {"status", 503}}},
        {"a published build number that is not a number",
         {{"action", "status"}, {"status", 200},
          {"body", R"([{"version_name":"x","build_number":"trece","download_url":"https://x.invalid","mandatory":false,"notes":null}])"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FailureRecord> recorded;
        // The sink captures recorded by reference; the previous sink is restored right after the
        // check and before the expectations, so nothing writes to the vector once this iteration
        // ends.
        const FailureSink previous = setFailureSink([&](const FailureRecord &r) { recorded.push_back(r); });
        Json fault = c.fault;
        // The fault touches only the versions endpoint and is limited by count to one request.
        fault["path"] = "/rest/v1/app_versions";
        fault["count"] = 1;
        admin->addFault(fault);
        const std::optional<UpdateOffer> offer = check(build(12));
        setFailureSink(previous);
        EXPECT_FALSE(offer.has_value());
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].area, QStringLiteral("app_update"));
        EXPECT_EQ(recorded[0].severity, QStringLiteral("warning"));
    }
}

TEST_F(AppUpdateBackend, AnOptionalOfferWithoutNotesSaysSoAndClosesWhenClickedOutside)
{
    publish({13, true, Json()});
    const std::optional<UpdateOffer> offer = check(build(12));
    ASSERT_TRUE(offer.has_value());
    // Null notes in the row arrive as an empty optional, and the dialog then shows a fixed
    // sentence instead.
    EXPECT_FALSE(offer->notes.has_value());

    const Started<void> shown = show(*offer);
    KitDialog *dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Nueva versión ") + versionOf(13));
    EXPECT_EQ(dialog->text(), QStringLiteral("Hay una actualización disponible."));
    EXPECT_EQ(dialog->buttonTexts(), (QStringList{"Más tarde", "ACTUALIZAR"}));
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4)); // on the scrim, outside the panel
    // Clicking outside closes an optional offer, which ends the task that show() started.
    EXPECT_TRUE(waitUntil([&] { return shown->finished; }));
    EXPECT_EQ(DialogHost::current(), nullptr);
}

TEST_F(AppUpdateBackend, AMandatoryOfferHasOnlyUpdateAndNothingClosesIt)
{
    publish({14, true, "Corrige el envío de partes", true});
    const std::optional<UpdateOffer> offer = check(build(12));
    ASSERT_TRUE(offer.has_value());
    EXPECT_TRUE(offer->mandatory);

    const Started<void> shown = show(*offer);
    KitDialog *dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), QStringLiteral("Corrige el envío de partes"));
    EXPECT_EQ(dialog->buttonTexts(), QStringList{"ACTUALIZAR"});

    // press() is asserted, so a missing button stops the test before the link is checked.
    ASSERT_TRUE(dialog->press(QStringLiteral("ACTUALIZAR")));
    settle();
    // Pressing update opens the download link of build 14 through the shell but does not close the
    // dialog.
    EXPECT_EQ(shell->openedUrls(), QStringList{urlOf(14)});
    // Escape and a click on the scrim are both tried; a mandatory offer ignores each, so the
    // dialog stays current and the task unfinished.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    EXPECT_EQ(DialogHost::current(), dialog) << "still open";
    EXPECT_FALSE(shown->finished);
}

} // namespace
