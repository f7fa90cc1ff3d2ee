#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <vector>

namespace tavorix::testing {

// What the tests read from screenshots: where a colour of the program's palette lies, whether
// a control has its focus ring, and how a row of buttons holds its labels.
namespace ScreenColours {

inline const QColor base{17, 20, 24};
inline const QColor surface{32, 37, 43};
inline const QColor mint{61, 224, 191};
inline const QColor coral{255, 107, 102};

// Whether the pixel is within `tolerance` of `colour` in every channel.
bool matches(QRgb pixel, const QColor& colour, int tolerance = 10);
// The bounding box of the pixels of `colour` inside `area`; empty when there are none.
QRect boundsOf(const QImage& picture, const QRect& area, const QColor& colour, int tolerance = 10);
// How many pixels of `colour` lie inside `area`.
int countOf(const QImage& picture, const QRect& area, const QColor& colour, int tolerance = 10);
// The share (0 to 1) of the straight parts of a frame 1 to 4 pixels outside `control` that is
// mint: a focus ring around it reads near 1, none near 0.
double ringAround(const QImage& picture, const QRect& control);

// A row of filled buttons on a plain background, read along the band of rows between the
// buttons' rounded corners: each button's extent, and whether every label stays inside it.
struct ButtonRow {
    std::vector<QRect> buttons;
    bool labelsInside = false;
};
// `row` spans the buttons' height and the background around them; `fills` are the buttons'
// colours, `background` the colour between them.
ButtonRow readButtonRow(const QImage& picture, const QRect& row, const std::vector<QColor>& fills,
                        const QColor& background);

}  // namespace ScreenColours

}  // namespace tavorix::testing
