#pragma once

#include "effects/Canvas.h"

namespace tavorix::costumes {

// The robot: a steel head box with a visor and glowing eyes, which hides the face completely;
// a steel torso with a chest panel of level bars.
// Head: head space (the face centre at the origin, 200 units wide). Body: body space (its top
// centre at the face centre, everything below it).
void drawRobotHead(Canvas& canvas);
void drawRobotBody(Canvas& canvas);

}  // namespace tavorix::costumes
