#include "ui/PreviewFraming.h"

#include "ui/FramingGestures.h"

namespace tavorix {

namespace {

Framing framingOf(const QVariantMap& map) {
    return Framing(map.value("zoom", 1).toDouble(), map.value("x", 0).toDouble(),
                   map.value("y", 0).toDouble());
}

QVariantMap mapOf(const Framing& framing) {
    return {{"zoom", framing.zoom()}, {"x", framing.x()}, {"y", framing.y()}};
}

}  // namespace

QVariantMap PreviewFraming::dragged(const QVariantMap& framing, double mx, double my) {
    return mapOf(FramingGestures::dragged(framingOf(framing), mx, my));
}

QVariantMap PreviewFraming::zoomed(const QVariantMap& framing, double step) {
    return mapOf(FramingGestures::zoomed(framingOf(framing), step));
}

}  // namespace tavorix
