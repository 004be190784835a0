/*
 * Exercises the application window and its screen factory with services built from a scripted
 * shell and `std::nullopt`. Each test builds fresh services through `buildAppServices`, then hands
 * them by reference to `ZendrelApp` or `AppScreens`. Which first screen appears depends on
 * `SupabaseConfig::isConfigured()`. A configured build starts on the access gate; otherwise the
 * report editor opens in local mode. For that reason the tests either check both outcomes or skip
 * when the editor is not on top.
 */
#include "app/app_screens.h"
#include "app/app_services_factory.h"
#include "app/auth_gate.h"
#include "app/zendrel_app.h"
#include "core/config/supabase_config.h"
#include "core/theme/app_theme.h"
#include "features/reports/presentation/full_report_page.h"
#include "features/reports/presentation/productivity_page.h"
#include "features/reports/presentation/sync_center_page.h"
#include "support/scripted_shell.h"
#include "support/test_env.h"
#include "ui/app_bar.h"
#include "ui/navigator.h"
#include "ui/window_size.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QLocale>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace zendrel;

namespace {

TEST(ZendrelApp, OpensTheWindowWithTheThemeAndTheFirstScreen)
{
    // The Spanish default is set before anything is built. The locale check further down then
    // shows that, once the services and the window exist, the default locale is US English.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    // `std::nullopt` as the second argument gives local mode. The checks below expect no backend
    // client, network, productivity rules or updater, but do expect a technical log.
    const auto services = buildAppServices(std::make_shared<test::ScriptedShell>(), std::nullopt);
    EXPECT_EQ(services->backend, nullptr) << "local mode creates no backend client";
    EXPECT_EQ(services->network(), nullptr);
    EXPECT_EQ(services->productivityRules, nullptr);
    EXPECT_EQ(services->updates, nullptr);
    EXPECT_NE(services->technicalLog, nullptr) << "local mode keeps its technical log in the file";
    ZendrelApp app(*services);
    app.show();
    // Waits until the window is exposed, so size, palette and style sheet are read from a shown
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));

    EXPECT_EQ(app.windowTitle(), QStringLiteral("Zendrel"));
    EXPECT_EQ(QLocale(), QLocale(QLocale::English, QLocale::UnitedStates)) << "the toolkit's only locale";
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppTheme::light().window);
    EXPECT_EQ(qApp->styleSheet(), AppTheme::light().styleSheet);
    // The size is not compared with `defaultWindowSize` directly, because `fittedWindowGeometry`
    // fits it to the available area of the screen the window is on.
    EXPECT_EQ(app.size(), fittedWindowGeometry(ZendrelApp::defaultWindowSize, ZendrelApp::minimumWindowSize,
                                               app.screen()->availableGeometry())
                              .size());
    EXPECT_EQ(app.minimumSize(), ZendrelApp::minimumWindowSize);

    Page *first = app.navigator()->currentPage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app.navigator()->depth(), 1);
    // With a single page on the navigator there is nothing to go back to, so the app bar hides its
    // back button.
    EXPECT_FALSE(first->appBar()->isBackVisible());
    // The expected first screen depends on how this build was configured, so both outcomes are
    // accepted.
    if (SupabaseConfig::isConfigured()) {
        ASSERT_NE(app.gate(), nullptr);
    } else {
        EXPECT_EQ(app.gate(), nullptr);
        EXPECT_EQ(first->title(), QStringLiteral("ZENDREL"));
        // This build has no backend configuration: the report editor without a profile.
        ASSERT_NE(qobject_cast<FullReportPage *>(first), nullptr);
        // The subtitle is polled with `waitUntil` rather than read once, so it may be filled in
        // after the page first shows.
        EXPECT_TRUE(test::waitUntil([&] { return first->subtitle().endsWith(QStringLiteral("Modo local")); }))
            << first->subtitle().toStdString();
    }
}

TEST(ZendrelApp, AConfiguredBuildWithoutABackendClientSaysTheConfigurationIsMissing)
{
    const auto services = buildAppServices(std::make_shared<test::ScriptedShell>(), std::nullopt);
    // The second argument takes the configured path even though the services have no backend
    // client. The gate then shows its missing-configuration view, with a message and no buttons.
    ZendrelApp app(*services, true);
    ASSERT_NE(app.gate(), nullptr);
    EXPECT_EQ(app.gate()->view(), AuthGate::View::MissingConfiguration);
    QStringList texts;
    // Every label under the root page is collected, so the message is found wherever the gate
    // places it.
    for (QLabel *label : app.navigator()->rootPage()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Falta la configuración de Supabase en esta compilación."))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(app.navigator()->rootPage()->findChildren<QPushButton *>().isEmpty()) << "no action";
}

TEST(ZendrelApp, TheEditorOpensTheProductivityScreenWithTheStoredReports)
{
    const auto services = buildAppServices(std::make_shared<test::ScriptedShell>(), std::nullopt);
    ASSERT_NE(services->exports, nullptr);
    // A report saved with status "sent" before the window opens must be the one the productivity
    // screen lists.
    DailyReport sent(QStringLiteral("0f0e0d0c-0000-4000-8000-000000000001"), QStringLiteral("Fibra"),
                     QStringLiteral("DP-3"), DateTime::nowLocal());
    sent.status = QStringLiteral("sent");
    // `test::await` blocks until the store has finished saving, so the report is there when the
    // editor loads.
    test::await(services->store.saveReport(sent));
    ZendrelApp app(*services);
    app.show();
    auto *editor = qobject_cast<FullReportPage *>(app.navigator()->currentPage());
    if (!editor)
        GTEST_SKIP() << "a configured build opens the access gate first";
    // The productivity action is only triggered once the editor has stopped loading.
    ASSERT_TRUE(test::waitUntil([&] { return !editor->loading(); }));
    editor->appBar()->action(QStringLiteral("productivity"))->trigger();
    ProductivityPage *page = nullptr;
    // The assignment inside the lambda keeps the page found by the last poll for the checks below.
    ASSERT_TRUE(test::waitUntil([&] { return (page = qobject_cast<ProductivityPage *>(app.navigator()->currentPage())); }));
    EXPECT_EQ(page->title(), QStringLiteral("Mi productividad"));
    ASSERT_EQ(page->reports().size(), 1);
    EXPECT_EQ(page->reports().first().id, sent.id);
}

TEST(ZendrelApp, TheSynchronisationCentreIsBuiltForTheSignedInUserOnly)
{
    const auto services = buildAppServices(std::make_shared<test::ScriptedShell>(), std::nullopt);
    AppScreens screens(*services);
    // An empty argument means no signed-in profile, and the factory returns null instead of a
    // page.
    EXPECT_EQ(screens.create(Screen::SyncCenter, {}), nullptr);
    // The test takes ownership of the returned page, so the `unique_ptr` deletes it at the end.
    std::unique_ptr<Page> page(screens.create(
        Screen::SyncCenter, {AccessProfile(QStringLiteral("u1"), QStringLiteral("ana"), AppRole::office, std::nullopt,
                                           std::nullopt),
                             {}}));
    auto *centre = qobject_cast<SyncCenterPage *>(page.get());
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->title(), QStringLiteral("Centro de sincronización"));
}

} // namespace
