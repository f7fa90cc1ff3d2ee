#pragma once

#include "effects/Canvas.h"

namespace tavorix::costumes {

// The fox: an orange head with ears, white cheek fur and muzzle, the eyes showing through;
// an orange body with fur seams.
// Head: head space (the face centre at the origin, 200 units wide). Body: body space (its top
// centre at the face centre, everything below it).
void drawFoxHead(Canvas& canvas);
void drawFoxBody(Canvas& canvas);

}  // namespace tavorix::costumes
