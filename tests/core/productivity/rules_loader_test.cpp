/*
 * Tests, against a local backend stack, that SupabaseProductivityRulesLoader fills the
 * process-wide ProductivityRules settings from productivity_configurations rows. SetUp makes the
 * only general row (null crew_id) one this test writes, and resets the rules to built-in. TearDown
 * clears injected faults, removes general rows and resets again, so later tests see built-in
 * rules. Each case makes a fresh crew, writes that crew's rows in order, signs in a worker of the
 * crew and loads; the expected settings are built from a default Settings through `with`. A second
 * test injects a 503 to show a failed read throws and leaves the settings untouched.
 */
#include "core/productivity/supabase_productivity_rules_loader.h"
#include "features/reports/domain/productivity_rules.h"
#include "support/await.h"
#include "support/devstack.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace zendrel;
using namespace zendrel::test;

namespace {

using Settings = ProductivityRules::Settings;

// A configuration row of the crew being tested, in the order it is written.
struct Row {
    // Thresholds and concepts are Json so a case can write null (Json()) or a value of the wrong
    // type, such as an array of concepts, into the column.
    Json redBelow;
    Json greenFrom;
    Json concepts;
    // Written to the active column; in the second case the last row is inactive, so the loader
    // must skip it even though it comes last.
    bool active = true;
};

// One scenario: a name for SCOPED_TRACE, the rows for its own fresh crew, and the settings
// expected after loading.
struct Case {
    const char *name;
    std::vector<Row> crewRows;
    Settings expected;
};

// Builds expected settings from a default-constructed Settings changed only by the lambda, so a
// case lists just its differences; with([](Settings &s) { s.redBelow = 70; }) leaves every other
// field at its default.
Settings with(std::function<void(Settings &)> change)
{
    Settings s;
    change(s);
    return s;
}

class ProductivityRulesBackend : public StackTest {
protected:
    void SetUp() override
    {
        StackTest::SetUp();
        // When the base fixture skipped the test, no rows are touched and the rules are not reset
        // here.
        if (IsSkipped())
            return;
        // Which general row is "the first" is up to the backend, so this test owns the only one.
        removeGeneralRows();
        // Null crew_id makes this the general row; its 10/20 thresholds, breaking on and trenches
        // off are what the last case, whose crew has no row, expects.
        insertRow(Json(), {10, 20, {{"breaking", true}, {"trenches", false}}});
        ProductivityRules::resetToBuiltIn();
    }

    void TearDown() override
    {
        // Cleanup runs only when admin is set; faults are cleared before the delete so a leftover
        // injected failure cannot hit it.
        if (admin) {
            admin->clearFaults();
            removeGeneralRows();
        }
        // Reset even without admin, because ProductivityRules is shared by every test in the
        // process.
        ProductivityRules::resetToBuiltIn();
    }

    void removeGeneralRows()
    {
        await(admin->service().from(QStringLiteral("productivity_configurations")).isNull(QStringLiteral("crew_id")).remove().execute());
    }

    void insertRow(const Json &crewId, const Row &row)
    {
        await(admin->service()
                  .from(QStringLiteral("productivity_configurations"))
                  .insert({{"crew_id", crewId},
                           {"red_below", row.redBelow},
                           {"green_from", row.greenFrom},
                           {"productive_concepts", row.concepts},
                           {"active", row.active}})
                  .execute());
    }
};

TEST_F(ProductivityRulesBackend, TheCrewsLastActiveRowWinsOverTheGeneralRow)
{
    // Every expected value starts from the defaults, so a crew row's null or non-boolean fields
    // keep the default and are not filled from the general row. In the second case the active rows
    // are 50/70 then 65/95, and the last active one, 65/95 with connections off, is expected.
    const Case cases[] = {
        {"the crew's row wins over the general row",
         {{60, 90, {{"restoration", true}}}},
         with([](Settings &s) { s.redBelow = 60, s.greenFrom = 90, s.includeRestoration = true; })},
        {"of several crew rows the last one wins; an inactive one is not read",
         {{50, 70, {{"crossings", false}}}, {65, 95, {{"connections", false}}}, {1, 2, {{"trenches", false}}, false}},
         with([](Settings &s) { s.redBelow = 65, s.greenFrom = 95, s.includeConnections = false; })},
        {"concepts that are not an object and null thresholds change nothing",
         {{70, Json(), Json::array({"breaking"})}},
         with([](Settings &s) { s.redBelow = 70; })},
        {"concept keys that are absent, null or not booleans keep their setting",
         {{Json(), 100, {{"trenches", nullptr}, {"crossings", "no"}, {"breaking", true}}}},
         with([](Settings &s) { s.greenFrom = 100, s.includeBreaking = true; })},
        {"a crew without a row of its own takes the general row",
         {},
         with([](Settings &s) { s.redBelow = 10, s.greenFrom = 20, s.includeBreaking = true, s.includeTrenches = false; })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new crew per case, named with tag(), so rows written for earlier cases are never read
        // by this one.
        const QString crew = admin->makeCrew(QStringLiteral("PR-") + tag());
        // Rows are inserted in the case's order, which is what "the last one wins" in the second
        // case relies on.
        for (const Row &row : c.crewRows)
            insertRow(crew.toStdString(), row);
        const TestUser worker = admin->makeUser(QStringLiteral("worker"), crew);
        SupabaseProductivityRulesLoader loader(signedIn(worker));
        // Reset just before loading so the values a previous case loaded cannot carry over into
        // this case's check.
        ProductivityRules::resetToBuiltIn();
        await(loader.loadFromSupabase(AccessProfile(worker.id, QStringLiteral("ana"), AppRole::worker, crew, QStringLiteral("PR"))));
        const Settings &s = ProductivityRules::settings();
        // Fields are compared one by one so a failure names the field that differs.
        EXPECT_EQ(s.redBelow, c.expected.redBelow);
        EXPECT_EQ(s.greenFrom, c.expected.greenFrom);
        EXPECT_EQ(s.includeTrenches, c.expected.includeTrenches);
        EXPECT_EQ(s.includeCrossings, c.expected.includeCrossings);
        EXPECT_EQ(s.includeConnections, c.expected.includeConnections);
        EXPECT_EQ(s.includeBreaking, c.expected.includeBreaking);
        EXPECT_EQ(s.includeRestoration, c.expected.includeRestoration);
    }
}

TEST_F(ProductivityRulesBackend, AFailedReadRaisesAndLeavesTheRulesAsTheyWere)
{
    const TestUser office = admin->makeUser(QStringLiteral("office"));
    SupabaseProductivityRulesLoader loader(signedIn(office));
    // Known non-default thresholds, 50 and 150, to show afterwards that the failed read changed
    // nothing.
    ProductivityRules::setThresholds(50, 150);
    // Exactly one 503 on the configurations read.
    admin->addFault({{"action", "status"}, {"status", 503}, {"path", "/rest/v1/productivity_configurations"}, {"count", 1}});
    EXPECT_THROW(await(loader.loadFromSupabase(AccessProfile(office.id, QStringLiteral("eva"), AppRole::office, {}, {}))),
                 BackendError);
    // The whole settings must match, not only the thresholds, so a partial update before the
    // failure would also be caught.
    EXPECT_EQ(ProductivityRules::settings(), with([](Settings &s) { s.redBelow = 50, s.greenFrom = 150; }));
}

} // namespace
