/*
 * Each frame's person is cut out, rendered at half size and added to a history ordered by time,
 * from which each clone picks a stored frame by its delay. The placed copies go into one
 * ClonesFragment node with the live picture and mask. A time that runs backwards or jumps too far
 * drops the history.
 */
#include "effects/looks/CloneTrail.h"

#include <memory>
#include <vector>

#include "effects/looks/ClonesFragment.h"
#include "imaging/plan/BuiltInRules.h"

namespace tavorix {

CloneTrail::CloneTrail() = default;
CloneTrail::~CloneTrail() = default;

const CloneTrail::Entry& CloneTrail::entryFor(const std::deque<Entry>& history, double delay,
                                              double now) {
    // The search runs from newest to oldest and stops at the first entry old enough. The history
    // must not be empty, because front() is the fallback.
    for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
        if (now - entry->time >= delay)
            return *entry;
    }
    return history.front();
}

Image CloneTrail::apply(const Image& image, const Image& mask, double now) {
    if (!history_.empty() && (history_.back().time > now || now - history_.back().time > gap_s))
        history_.clear();

    const Rect extent = image.extent();
    const Image cutOut =
        image.blendedWithRedMask(Image::constant(Color::clear()).cropped(extent), mask);
    if (!renderer_)
        renderer_ = std::make_unique<FrameRenderer>(size);
    if (auto pixels = renderer_->render(cutOut.transformed(AffineTransform::scale(0.5, 0.5))))
        history_.push_back({now, *pixels});
    // Testing the second entry keeps one in front that is at least keep_s old once the history
    // reaches that far, which the 0.6 s clone needs.
    while (history_.size() >= 2 && now - history_[1].time > keep_s)
        history_.pop_front();

    if (history_.empty())
        return image.blendedWithRedMask(image.cropped(extent), mask);
    static const bool ruled = (registerRule(clonesRule), true);
    (void)ruled;
    std::vector<ClonesFragment::Layer> layers;
    for (const Clone& clone : clones) {
        const Entry& entry = entryFor(history_, clone.delay, now);
        // Centring the cut-out on x = 0 first makes it grow about its middle. The 2 undoes the
        // half size: scale 0.66 gives a factor of 1.32 and brightness 0.814.
        layers.push_back(
            {Image::fromPixelBuffer(entry.pixels)
                 .transformed(
                     AffineTransform::translation(-size.width / 2, 0)
                         .then(AffineTransform::scale(2 * clone.scale, 2 * clone.scale))
                         .then(AffineTransform::translation(extent.midX() + clone.offset, 0))),
             float(0.55 + 0.4 * clone.scale)});
    }
    return Image(std::make_shared<const ClonesFragment>(image, mask, std::move(layers)));
}

}  // namespace tavorix
