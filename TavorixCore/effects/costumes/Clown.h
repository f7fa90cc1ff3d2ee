#pragma once

#include "effects/Canvas.h"

namespace tavorix::costumes {

// The clown: red hair, white face paint, a red nose and a pointed hat, the eyes showing
// through; a ruff, dots and buttons on a white suit.
// Head: head space (the face centre at the origin, 200 units wide). Body: body space (its top
// centre at the face centre, everything below it).
void drawClownHead(Canvas& canvas);
void drawClownBody(Canvas& canvas);

}  // namespace tavorix::costumes
