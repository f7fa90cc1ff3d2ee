/*
 * Checks the stored position against each screen separately, so a strip split between two screens
 * is not added up.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

namespace tavorix::WindowPlacement {

namespace {

constexpr int gripWidth = 100;
constexpr int gripHeight = 40;

}  // namespace

std::optional<QPoint> restored(const SettingsStore& settings, QSize window,
                               const QList<QRect>& screens) {
    const auto stored = settings.value(positionKey);
    if (!stored || !stored->canConvert<QPoint>())
        return std::nullopt;
    const QPoint position = stored->toPoint();
    // On a 1920 × 1080 screen at 0,0, an 800 × 600 window at 1850,100 shows 70 of the 100 pixels
    // needed and is refused; at 1800,100 it shows 120 and is kept.
    const QRect top(position, QSize(window.width(), std::min(window.height(), gripHeight)));
    const QSize needed(std::min(window.width(), gripWidth), top.height());
    for (const QRect& screen : screens) {
        const QRect shown = screen.intersected(top);
        if (shown.width() >= needed.width() && shown.height() >= needed.height())
            return position;
    }
    return std::nullopt;
}

void save(SettingsStore& settings, QPoint position) {
    settings.setValue(positionKey, position);
}

}  // namespace tavorix::WindowPlacement
