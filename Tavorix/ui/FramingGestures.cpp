#include "ui/FramingGestures.h"

namespace tavorix::FramingGestures {

Framing dragged(const Framing& framing, double mx, double my) {
    const Framing movable = framing.zoom() < 1.2 ? Framing(1.2, framing.x(), framing.y()) : framing;
    return movable.moved(mx, my);
}

Framing zoomed(const Framing& framing, double step) {
    return Framing(framing.zoom() + step, framing.x(), framing.y());
}

}  // namespace tavorix::FramingGestures
