/*
 * Gives access to the one shared description of the dog.
 */
#pragma once

#include "effects/walkers/Animal.h"

namespace tavorix::walkers {

const Animal& dog();

}  // namespace tavorix::walkers
