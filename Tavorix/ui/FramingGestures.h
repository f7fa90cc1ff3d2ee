#pragma once

#include "imaging/recipe/Framing.h"

namespace tavorix {

// What a drag or a zoom on the preview does to the framing of the editable background.
namespace FramingGestures {

// The picture follows a drag of (mx, my) fractions of the preview (my upward); a picture not
// yet magnified to 1.2 is first magnified to 1.2, so that it can move at all.
Framing dragged(const Framing& framing, double mx, double my);

// The zoom changed by `step`, clamped as every framing is.
Framing zoomed(const Framing& framing, double step);

}  // namespace FramingGestures

}  // namespace tavorix
