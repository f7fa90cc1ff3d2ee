/*
 * Turns a costume choice into pictures by handing it to the matching drawing functions. A head is
 * drawn into a bitmap of its own with a shadow, a body straight into the caller's painter.
 * costumeProfile() reads a finished head bitmap back and relies on the layout that costumeHead()
 * gives it.
 */
#include "effects/costumes/CostumeDrawing.h"

#include "effects/Canvas.h"
#include "effects/costumes/Armor.h"
#include "effects/costumes/Astronaut.h"
#include "effects/costumes/Clown.h"
#include "effects/costumes/Fox.h"
#include "effects/costumes/Hero.h"
#include "effects/costumes/Robot.h"

namespace tavorix {

namespace {

constexpr QSize headSize{640, 720};
// Leaves 320 units to each side, 300 below and 420 above the face centre. costumeProfile() repeats
// the 300, so the two must change together.
constexpr QPointF headOrigin{320, 300};
const Shadow headShadow{{0, -4}, 10, 0.4};

void drawHead(Costume costume, Canvas& canvas) {
    // A new costume needs a case here and in drawCostumeBody(); without one, nothing is drawn.
    switch (costume) {
        case Costume::armor:
            return costumes::drawArmorHead(canvas);
        case Costume::clown:
            return costumes::drawClownHead(canvas);
        case Costume::robot:
            return costumes::drawRobotHead(canvas);
        case Costume::astronaut:
            return costumes::drawAstronautHead(canvas);
        case Costume::hero:
            return costumes::drawHeroHead(canvas);
        case Costume::fox:
            return costumes::drawFoxHead(canvas);
    }
}

}  // namespace

std::optional<QImage> costumeHead(Costume costume) {
    return Canvas::bitmap(headSize, headOrigin, headShadow,
                          [costume](Canvas& canvas) { drawHead(costume, canvas); });
}

std::optional<QImage> costumeIcon(Costume costume) {
    return costumeHead(costume);
}

void drawCostumeBody(Costume costume, QPainter& painter) {
    Canvas canvas(painter);
    switch (costume) {
        case Costume::armor:
            return costumes::drawArmorBody(canvas);
        case Costume::clown:
            return costumes::drawClownBody(canvas);
        case Costume::robot:
            return costumes::drawRobotBody(canvas);
        case Costume::astronaut:
            return costumes::drawAstronautBody(canvas);
        case Costume::hero:
            return costumes::drawHeroBody(canvas);
        case Costume::fox:
            return costumes::drawFoxBody(canvas);
    }
}

std::vector<std::optional<double>> costumeProfile(const QImage& head) {
    if (head.isNull())
        return {};
    // Gives 32 bits a pixel whatever the source format, which the QRgb cast below depends on.
    const QImage pixels = head.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return {};
    std::vector<std::optional<double>> profile;
    for (int x = 0; x < pixels.width(); x += 10) {
        std::optional<double> top;
        for (int j = 0; j < pixels.height(); ++j) {
            if (qAlpha(reinterpret_cast<const QRgb*>(pixels.constScanLine(j))[x]) >= 201) {
                // Rows count from the top, heights from the face centre: in a 720 high bitmap row
                // 100 gives 320 and row 500 gives -80.
                top = double(pixels.height() - j - 300);
                break;
            }
        }
        // Also pushed when empty, so that entry i stays column 10 * i.
        profile.push_back(top);
    }
    return profile;
}

}  // namespace tavorix
