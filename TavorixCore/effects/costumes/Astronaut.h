#pragma once

#include "effects/Canvas.h"

namespace tavorix::costumes {

// The astronaut: a white helmet whose visor opening shows the face behind tinted glass;
// a white suit with a neck ring and a chest box.
// Head: head space (the face centre at the origin, 200 units wide). Body: body space (its top
// centre at the face centre, everything below it).
void drawAstronautHead(Canvas& canvas);
void drawAstronautBody(Canvas& canvas);

}  // namespace tavorix::costumes
