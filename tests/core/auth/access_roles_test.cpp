/*
 * Checks that each `AppRole`'s name maps back to the same role through `appRoleFromName`. Any
 * absent, empty or non-matching name falls back to worker.
 */
#include "core/auth/access_roles.h"

#include <gtest/gtest.h>

using namespace zendrel;

TEST(AppRole, NamesAndLabelsRoundTrip)
{
    struct Case {
        AppRole role;
        const char *name;
        const char *label;
    };
    for (const Case &c : {Case{AppRole::administrator, "administrator", "Administrador"},
                          Case{AppRole::office, "office", "Oficina"}, Case{AppRole::worker, "worker", "Trabajador"}}) {
        EXPECT_EQ(appRoleName(c.role), QString::fromUtf8(c.name));
        EXPECT_EQ(appRoleLabel(c.role), QString::fromUtf8(c.label));
        EXPECT_EQ(appRoleFromName(QString::fromUtf8(c.name)), c.role);
    }
}

TEST(AppRole, MissingOrUnknownNameReadsAsWorker)
{
    // Matching is exact: "Administrator" misses by case and " office" by its leading blank.
    for (const std::optional<QString> &name :
         {std::optional<QString>{}, std::optional<QString>{QString()}, std::optional<QString>{"Administrator"},
          std::optional<QString>{" office"}, std::optional<QString>{"superuser"}}) {
        EXPECT_EQ(appRoleFromName(name), AppRole::worker) << (name ? name->toStdString() : "null");
    }
}
