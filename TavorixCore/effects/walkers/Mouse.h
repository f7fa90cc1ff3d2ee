/*
 * Gives access to the one shared description of the mouse.
 */
#pragma once

#include "effects/walkers/Animal.h"

namespace tavorix::walkers {

const Animal& mouse();

}  // namespace tavorix::walkers
