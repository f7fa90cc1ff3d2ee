#pragma once

namespace tavorix::testing {

// The one application object of the view tests: off-screen, software-rendered Qt Quick.
void ensureUiApplication();

}  // namespace tavorix::testing
