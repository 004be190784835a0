/*
 * Tests the Preferences file store under a temporary application root, created by ScopedAppRoot
 * before defaultPath is read. Typed values written by one instance must be read back by a fresh
 * one. A writer killed in the middle of a write must leave either the old value or the complete
 * new one. A file that cannot be parsed is reported through loadError and, on the next write, kept
 * aside as path + ".unreadable".
 */
#include "platform/folders.h"
#include "platform/preferences.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using zendrel::Preferences;

TEST(Preferences, ValuesSurviveAReload)
{
    zendrel::test::ScopedAppRoot root;
    // 200000 characters, so a value that was cut short on save or reload would show.
    const QString longText(200000, QLatin1Char('x'));
    {
        // The inner scope destroys this instance before the second one reads the file.
        Preferences prefs(Preferences::defaultPath());
        prefs.setString("zendrel_access_profile_v1", longText);
        prefs.setStringList("zendrel_reports_v1", {"{\"id\":\"a\"}", "ñandú · «b»"});
        prefs.setBool("flag", true);
        prefs.setString("gone", "x");
        prefs.remove("gone");
    }
    Preferences again(Preferences::defaultPath());
    EXPECT_EQ(again.string("zendrel_access_profile_v1"), longText);
    EXPECT_EQ(again.stringList("zendrel_reports_v1"), QStringList({"{\"id\":\"a\"}", "ñandú · «b»"}));
    EXPECT_EQ(again.boolean("flag"), true);
    EXPECT_FALSE(again.contains("gone"));
    EXPECT_FALSE(again.string("flag").has_value()); // wrong kind reads as absent
}

TEST(Preferences, AWriteKilledMidwayLeavesTheOldContent)
{
    zendrel::test::ScopedAppRoot root;
    const QString path = Preferences::defaultPath();
    Preferences(path).setString("key", "old");

    // A child writes a large value and is killed while writing; several attempts at several moments.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A child process is used so that SIGKILL can stop the writer at once, with no destructors
        // or cleanup run.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Preferences prefs(path);
            // 40 × 1024 × 1024 = 41943040 characters, so each write lasts long enough for the kill
            // to land inside it.
            const QString huge(40 * 1024 * 1024, QLatin1Char('n'));
            for (;;)
                prefs.setString("key", huge);
        }
        // The delays are 20, 50, 80, 110 and 140 ms, so the kill hits the write loop at different
        // points.
        usleep(20000 + attempt * 30000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        Preferences reread(path);
        const auto value = reread.string("key");
        ASSERT_TRUE(value.has_value()) << "attempt " << attempt;
        // Only the old value or the full 41943040-character one is accepted; any other length
        // would mean a torn write was read.
        EXPECT_TRUE(*value == "old" || value->size() == 40 * 1024 * 1024) << "attempt " << attempt;
    }
    // No half-written temporary file is taken for the store.
    EXPECT_TRUE(QFile::exists(path));
}

TEST(Preferences, AnUnreadableFileIsReportedAndKeptWhenTheNextWriteReplacesIt)
{
    zendrel::test::ScopedAppRoot root;
    const QString path = Preferences::defaultPath();
    zendrel::AppFolders::ensure(zendrel::AppFolders::data());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The JSON is cut off inside a string, so the file cannot be parsed.
        file.write("{\"zendrel_reports_v1\": \"[{\\\"id\\\"");
    }
    Preferences prefs(path);
    ASSERT_TRUE(prefs.loadError().has_value());
    EXPECT_FALSE(prefs.contains("zendrel_reports_v1"));

    prefs.setString("other", "x");
    // A successful write clears the load error, and the unparsable content is kept in the side
    // file instead of being lost.
    EXPECT_FALSE(prefs.loadError().has_value());
    QFile kept(path + ".unreadable");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("{\"zendrel_reports_v1\""));
    EXPECT_EQ(Preferences(path).string("other"), "x");

    // A file that does not exist gives no load error.
    EXPECT_FALSE(Preferences(root.path() + "/absent.json").loadError().has_value());
}
