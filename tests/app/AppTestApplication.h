#pragma once

namespace tavorix::testing {

// The one application object of the program's tests: off-screen, software-rendered Qt Quick,
// the program's palette.
void ensureAppTestApplication();

}  // namespace tavorix::testing
