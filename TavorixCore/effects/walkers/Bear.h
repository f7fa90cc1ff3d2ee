/*
 * Gives access to the one shared description of the bear.
 */
#pragma once

#include "effects/walkers/Animal.h"

namespace tavorix::walkers {

const Animal& bear();

}  // namespace tavorix::walkers
