#pragma once

#include <QPalette>

namespace tavorix {

// The palette of the controls the views do not style themselves (dialogs, tooltips, menus,
// text fields): dark, in the theme's colours, whatever the desktop's setting.
QPalette darkPalette();

}  // namespace tavorix
