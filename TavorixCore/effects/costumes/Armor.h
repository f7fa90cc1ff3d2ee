#pragma once

#include "effects/Canvas.h"

namespace tavorix::costumes {

// The armoured hero: a crimson helmet with a steel face plate and a visor slit; gold shoulder
// plates, cape panels and a jewel on the chest. No holes: the helmet hides the face.
// Head: head space (the face centre at the origin, 200 units wide). Body: body space (its top
// centre at the face centre, everything below it).
void drawArmorHead(Canvas& canvas);
void drawArmorBody(Canvas& canvas);

}  // namespace tavorix::costumes
