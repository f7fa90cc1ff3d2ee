#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

#include "model/SettingsStore.h"

namespace tavorix {

// Where the main window was when the program last ended, kept in the settings under
// `positionKey`, and whether that place is still on a screen.
namespace WindowPlacement {

inline constexpr const char* positionKey = "windowPosition";

// The kept position, when the window placed there would still show a strip of its top edge
// (100 × 40 or its whole width) on one of `screens` (their available areas), so the user can
// grab it; none otherwise, or when nothing was kept.
std::optional<QPoint> restored(const SettingsStore& settings, QSize window,
                               const QList<QRect>& screens);
void save(SettingsStore& settings, QPoint position);

}  // namespace WindowPlacement

}  // namespace tavorix
