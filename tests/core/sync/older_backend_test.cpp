// Against a second local stack whose daily_reports lacks the newer columns (older_backend.sql).
#include "core/sync/report_sync_service.h"

#include "sync_fixture.h"

#include <gtest/gtest.h>

namespace zendrel::test {
namespace {

// The same sync fixture, pointed through the DEVSTACK_OLDER_ENV_FILE variable at the second stack.
class OlderBackendTest : public SyncTest {
protected:
    OlderBackendTest() : SyncTest("DEVSTACK_OLDER_ENV_FILE") {}
};

TEST_F(OlderBackendTest, ReportsAreWrittenWithoutTheColumnsItLacksAndReadBack)
{
    // A first push creates revision 1 and a second updates it to 2, so revision guarding works
    // without the newer columns.
    const Pusher w = worker();
    DailyReport r = report(10, QStringLiteral("draft"));
    r.asphaltRestorations.append(AsphaltRestoration{.id = newUuid(), .meters = 12});
    await(w.service->push(r, w.profile));
    EXPECT_EQ(r.cloudRevision, 1);
    r.other = QStringLiteral("segunda versión");
    await(w.service->push(r, w.profile));
    EXPECT_EQ(r.cloudRevision, 2);

    const Json stored = row(r.id);
    // The row has no asphalt_restoration_meters column, yet the meters read back as 12, so they
    // come back from the stored payload.
    EXPECT_FALSE(stored.contains("asphalt_restoration_meters"));
    EXPECT_EQ(stored.at("revision"), 2);
    const std::optional<DailyReport> back = await(w.service->pullOne(r.id));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->other, r.other);
    EXPECT_EQ(back->asphaltRestorationMeters(), 12);
    // Fields that only the newer columns carry read back empty.
    EXPECT_EQ(back->correctionStatus, "");
    EXPECT_EQ(back->submittedFormula, Json::object());
}

} // namespace
} // namespace zendrel::test
