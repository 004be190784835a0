#include "core/config/app_info.h"
#include "core/config/supabase_config.h"

#include <gtest/gtest.h>

using zendrel::SupabaseConfig;

TEST(SupabaseConfig, ConfiguredOnlyWithHttpsUrlAndPublishableKeyPrefix)
{
    const QString key = QStringLiteral("sb_publishable_abcdefghijklmnopqrstuvwxyz01234");
    struct Case {
        QString url;
        QString key;
        bool configured;
    };
    const Case cases[] = {
        {"https://abc.supabase.co", key, true},
        {"http://abc.supabase.co", key, false},           // plain http: local mode
        {"HTTPS://abc.supabase.co", key, false},          // case-sensitive
        {" https://abc.supabase.co", key, false},         // nothing trimmed
        {"https://abc.supabase.co", "sb_secret_abc", false}, // not a publishable key: local mode
        {"https://abc.supabase.co", "SB_PUBLISHABLE_abc", false},
        {"https://abc.supabase.co", "sb_publishable_", true}, // a prefix test, nothing more
        {"", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SupabaseConfig::isConfigured(c.url, c.key), c.configured) << c.url.toStdString() << " " << c.key.toStdString();
}

TEST(SupabaseConfig, DefaultBuildIsLocalMode)
{
    if (!SupabaseConfig::url().isEmpty())
        GTEST_SKIP() << "built with a backend configuration";
    EXPECT_FALSE(SupabaseConfig::isConfigured());
}

TEST(AppInfo, VersionAndPlatform)
{
    EXPECT_EQ(zendrel::AppInfo::version(), "1.3.5");
    EXPECT_TRUE(zendrel::AppInfo::versionWithBuild().startsWith("1.3.5+"));
    // The backend knows the application as a Windows build wherever it runs.
    EXPECT_EQ(zendrel::AppInfo::platform(), "windows");
}
