#pragma once

#include "effects/Canvas.h"

namespace tavorix::costumes {

// The superhero: a blue mask over the eyes, the eyes showing through; a blue suit with a
// navy emblem and a cape.
// Head: head space (the face centre at the origin, 200 units wide). Body: body space (its top
// centre at the face centre, everything below it).
void drawHeroHead(Canvas& canvas);
void drawHeroBody(Canvas& canvas);

}  // namespace tavorix::costumes
