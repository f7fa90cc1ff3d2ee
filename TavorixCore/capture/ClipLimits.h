#pragma once

namespace tavorix {

// Bounds of a recorded clip, in seconds.
namespace ClipLimits {
// The shortest clip that is kept; also the lower bound of the clip-length setting.
inline constexpr double minSeconds = 5;
// The upper bound of the clip-length setting (the recorder's limit).
inline constexpr double maxSeconds = 180;
}  // namespace ClipLimits

}  // namespace tavorix
