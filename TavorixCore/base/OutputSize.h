#pragma once

namespace tavorix {

// The size of every frame the system delivers: the virtual camera's format, the engine's
// renders and every picture prepared for them.
inline constexpr int outputWidth = 1920;
inline constexpr int outputHeight = 1080;

}  // namespace tavorix
