#pragma once

#include <QImage>
#include <QPainter>
#include <optional>
#include <vector>

#include "effects/Costume.h"

namespace tavorix {

// The costumes' pictures, drawn in a space where the face is 200 units wide.

// The head drawing: a 640 × 720 premultiplied RGBA bitmap whose drawing origin, the face
// centre, is at (320, 300) from its bottom left; none when the bitmap cannot be made.
std::optional<QImage> costumeHead(Costume costume);
// The costume's menu picture: its head drawing.
std::optional<QImage> costumeIcon(Costume costume);

// Draws the costume's body into `painter`, whose origin is the top centre of the body space
// (y up, everything below the face centre), with round caps and joins; the bitmap is
// 1800 × 1300 with that origin at (900, 1300) from its bottom left.
void drawCostumeBody(Costume costume, QPainter& painter);

// The head's top outline: for each column x = 0, 10, 20, … of the bitmap, the height above the
// face centre (bitmap height − row − 300) of the first row from the top whose alpha is at least
// 201; nothing for a column without one. A bitmap that cannot be read gives an empty list.
std::vector<std::optional<double>> costumeProfile(const QImage& head);

}  // namespace tavorix
