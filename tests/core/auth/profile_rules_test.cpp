/*
 * Covers the parts of profile handling that need no backend. It checks how `AuthService` turns a
 * typed login into an e-mail address, and how it builds an `AccessProfile` from a profile row,
 * with defaults for missing or null fields. It also checks how `ProfileCache` stores a single
 * profile as JSON text in the shared `Preferences`. The cache tests run under a `ScopedAppRoot`,
 * and one reopens the preferences file to show the entry is read back after a restart.
 */
#include "core/auth/auth_service.h"
#include "core/auth/profile_cache.h"
#include "platform/preferences.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using namespace zendrel;
using Json = nlohmann::ordered_json;

namespace {

TEST(LoginToEmail, CrewNamesBecomeAddressesAtTheLoginDomain)
{
    const QString domain = QStringLiteral("cuadrillas.example");
    struct Case {
        const char *login;
        const char *email;
    };
    // Text without @ is trimmed and lower-cased, each run of other characters becomes one dash,
    // and the domain is appended. So "grupo   _ 7" gives grupo-7 and "María 02" gives mar-a-02.
    // Text with @ is only trimmed and lower-cased.
    for (const Case &c : {
             Case{"GRUPO-03", "grupo-03@cuadrillas.example"},
             Case{" grupo 03 ", "grupo-03@cuadrillas.example"},
             Case{"María 02", "mar-a-02@cuadrillas.example"},
             Case{"grupo   _ 7", "grupo-7@cuadrillas.example"},
             // Dashes that the replacement leaves at either end stay.
             Case{"¡grupo!", "-grupo-@cuadrillas.example"},
             Case{"  Oficina@Zendrel.ES ", "oficina@zendrel.es"},
             Case{"a b@c", "a b@c"},
         }) {
        EXPECT_EQ(AuthService::loginToEmailValue(QString::fromUtf8(c.login), domain), QString::fromUtf8(c.email))
            << c.login;
    }
}

TEST(ProfileRow, ReadsTheRowWithItsDefaults)
{
    const QString id = QStringLiteral("u-1");
    const QString email = QStringLiteral("grupo-03@zendrel.test");
    struct Case {
        const char *what;
        Json row;
        AccessProfile expected;
    };
    const std::optional<QString> none;
    // The profile id is always the one passed in. A missing or null username falls back to the
    // e-mail, an unknown or null role to worker, and crew fields to none when crews is not an
    // object. Null flags, active included, read as false.
    const std::vector<Case> cases = {
        {"a full row",
         Json{{"id", "u-1"}, {"username", "GRUPO-03"}, {"role", "office"}, {"crew_id", "c-3"}, {"active", true},
              {"blocked_by_administrator", true}, {"must_change_password", true}, {"crews", {{"code", "GRUPO-03"}}}},
         AccessProfile(id, QStringLiteral("GRUPO-03"), AppRole::office, QStringLiteral("c-3"), QStringLiteral("GRUPO-03"),
                       true, true, true)},
        {"no role, no username, no crew",
         Json{{"id", "u-1"}, {"role", nullptr}, {"username", nullptr}, {"crew_id", nullptr}, {"crews", nullptr},
              {"active", true}},
         AccessProfile(id, email, AppRole::worker, none, none, true, false, false)},
        {"an unknown role, crews not an object",
         Json{{"role", "superuser"}, {"username", "x"}, {"active", true}, {"crews", Json::array({{{"code", "G"}}})}},
         AccessProfile(id, QStringLiteral("x"), AppRole::worker, none, none, true, false, false)},
        {"null flags", Json{{"active", nullptr}, {"blocked_by_administrator", nullptr}, {"must_change_password", nullptr}},
         AccessProfile(id, email, AppRole::worker, none, none, false, false, false)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AuthService::profileFromRow(c.row, id, email), c.expected) << c.what;
    // With no username and an empty e-mail, the username is empty.
    EXPECT_EQ(AuthService::profileFromRow(Json::object(), id, QString()).username(), QString()) << "no e-mail either";
}

class ProfileCacheTest : public ::testing::Test {
protected:
    test::ScopedAppRoot root;
    ProfileCache cache;
};

TEST_F(ProfileCacheTest, KeepsOneProfileForItsUserOnly)
{
    const AccessProfile office(QStringLiteral("u-1"), QStringLiteral("OFICINA"), AppRole::office, std::nullopt, std::nullopt);
    const AccessProfile worker(QStringLiteral("u-2"), QStringLiteral("GRUPO-03"), AppRole::worker, QStringLiteral("c-3"),
                               QStringLiteral("GRUPO-03"), true, false, true);
    EXPECT_EQ(cache.load(QStringLiteral("u-1")), std::nullopt);
    cache.save(office);
    cache.save(worker);
    // Only one entry is kept, so saving u-2 removed u-1's profile.
    EXPECT_EQ(cache.load(QStringLiteral("u-1")), std::nullopt) << "the last profile loaded replaces the one before";
    EXPECT_EQ(cache.load(QStringLiteral("u-2")), worker);

    // As stored: text of a JSON object with the keys in their fixed order, read back after a restart.
    Preferences reopened(Preferences::defaultPath());
    const std::optional<QString> text = reopened.string(QString::fromLatin1(ProfileCache::key));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->toStdString(), R"({"userId":"u-2","username":"GRUPO-03","role":"worker","crewId":"c-3",)"
                                   R"("crewCode":"GRUPO-03","active":true,"blockedByAdministrator":false,)"
                                   R"("mustChangePassword":true})");

    cache.clear();
    EXPECT_EQ(cache.load(QStringLiteral("u-2")), std::nullopt);
    // `clear` removes the key itself from the shared preferences.
    EXPECT_FALSE(Preferences::shared().contains(QString::fromLatin1(ProfileCache::key)));
}

TEST_F(ProfileCacheTest, AbsentOrOddEntriesReadWithDefaults)
{
    Preferences &store = Preferences::shared();
    const QString key = QString::fromLatin1(ProfileCache::key);
    // An unknown role reads as worker, a null `crewId` as none and a missing username as empty. A
    // null active reads as true here, unlike a null active in a profile row.
    store.setString(key, QStringLiteral(R"({"userId":"u-1","role":"jefe","crewId":null,"active":null})"));
    EXPECT_EQ(cache.load(QStringLiteral("u-1")),
              AccessProfile(QStringLiteral("u-1"), QString(), AppRole::worker, std::nullopt, std::nullopt, true, false, false));
    store.setString(key, QStringLiteral("{no es JSON"));
    EXPECT_EQ(cache.load(QStringLiteral("u-1")), std::nullopt);
    // An entry that parses but has no `userId` gives nothing, as does text that is not JSON.
    store.setString(key, QStringLiteral(R"({"username":"sin usuario"})"));
    EXPECT_EQ(cache.load(QStringLiteral("u-1")), std::nullopt);
}

} // namespace
