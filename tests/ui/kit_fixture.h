#pragma once

#include "support/screen_fixture.h"

namespace zendrel::test {
using KitWindow = ScreenTest;
} // namespace zendrel::test
