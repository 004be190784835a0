#pragma once

#include "support/devstack.h"
#include "support/screen_fixture.h"

namespace zendrel::test {

// A screen test against the local stack the CTest fixture started: the window and services of
// ScreenTest, the stack and its admin, no fault rule left from before or after. Outside the
// fixture the test is skipped; a subclass's SetUp calls this one first and returns when IsSkipped().
class StackScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        stack = Stack::fromEnv();
        if (!stack.valid())
            GTEST_SKIP() << "DEVSTACK_ENV_FILE does not name a running local stack (run through the devstack fixture)";
        admin = std::make_unique<StackAdmin>(stack);
        admin->clearFaults();
    }

    void TearDown() override
    {
        if (admin)
            admin->clearFaults();
        closeWindow();
        ScreenTest::TearDown();
    }

    Stack stack;
    std::unique_ptr<StackAdmin> admin;
};

} // namespace zendrel::test
