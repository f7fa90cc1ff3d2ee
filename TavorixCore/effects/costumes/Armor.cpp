/*
 * Paints the armoured costume as flat shapes, each laid over the ones before, so the order of
 * calls is the stacking order: the head goes from side guards to chin vents, the body from
 * breastplate to jewel. Paired shapes are mostly given for the right side only and repeated by
 * mirrored(), while centred or one-sided ones are drawn directly. Both functions keep no state and
 * take their colours from the shared palette.
 */
#include "effects/costumes/Armor.h"

#include "effects/costumes/Palette.h"

namespace tavorix::costumes {

using namespace palette;

void drawArmorHead(Canvas& canvas) {
    // Side guards.
    canvas.roundedRect(-146, -50, 34, 120, 16, maroon);
    canvas.roundedRect(112, -50, 34, 120, 16, maroon);
    // Helmet shell.
    canvas.polygon({{-118, 130},
                    {-70, 190},
                    {70, 190},
                    {118, 130},
                    {126, 0},
                    {104, -90},
                    {54, -150},
                    {-54, -150},
                    {-104, -90},
                    {-126, 0}},
                   crimson, 26);
    // Crest.
    canvas.polygon({{-12, 206}, {12, 206}, {20, 110}, {-20, 110}}, gold, 8);
    // Face plate.
    canvas.polygon({{-88, 84},
                    {-30, 66},
                    {0, 92},
                    {30, 66},
                    {88, 84},
                    {94, 0},
                    {70, -84},
                    {38, -124},
                    {-38, -124},
                    {-70, -84},
                    {-94, 0}},
                   steel, 10);
    // Visor slit, eye glints and brow plates.
    canvas.polygon({{-84, 48}, {0, 24}, {84, 48}, {78, 8}, {0, -6}, {-78, 8}}, ink, 6);
    canvas.mirrored([&] {
        // The glint must stay within the slit: at x 72 the slit runs from about y 7 to 45, and the
        // glint's corner there is at 32.
        canvas.polygon({{22, 17}, {72, 32}, {68, 17}, {24, 7}}, glow, 4);
        canvas.polygon({{8, 92}, {86, 112}, {92, 66}, {12, 48}}, gold, 6);
    });
    // Cheek lines and the chin vents.
    canvas.mirrored([&] {
        QPainterPath cheek(QPointF(66, -14));
        cheek.lineTo(42, -78);
        // Ends on x 0, so the line joins its mirror image into one line across the chin.
        cheek.lineTo(0, -78);
        canvas.stroke(cheek, slate, 5);
    });
    for (const double x : {-18.0, 0.0, 18.0})
        canvas.line({x, -92}, {x, -110}, slate, 5);
}

void drawArmorBody(Canvas& canvas) {
    canvas.mirrored([&] {
        // Breastplate.
        canvas.polygon({{0, -180}, {250, -220}, {440, -330}, {500, -1300}, {0, -1300}}, crimson,
                       18);
        // Cape panels with their seams.
        canvas.polygon({{40, -440}, {210, -420}, {236, -560}, {60, -600}}, maroon, 12);
        canvas.polygon({{60, -640}, {246, -600}, {268, -780}, {80, -820}}, maroon, 12);
        // The seams follow the slanted panel edges: at x 148 the lower edge lies at -600 + 40 * 88
        // / 176 = -580, where this line ends.
        canvas.line({124, -432}, {148, -580}, ink, 5);
        canvas.line({150, -622}, {174, -800}, ink, 5);
        // Shoulder plates.
        canvas.polygon(
            {{170, -226}, {320, -236}, {450, -320}, {500, -440}, {360, -420}, {230, -330}}, gold,
            18);
        canvas.polygon({{370, -450}, {500, -470}, {520, -580}, {410, -560}}, gold, 18);
    });
    // Collar.
    canvas.polygon({{90, -206}, {130, -150}, {80, -110}, {-80, -110}, {-130, -150}, {-90, -206}},
                   steel, 12);
    // Chest jewel with its highlights.
    canvas.polygon({{0, -250}, {74, -326}, {0, -402}, {-74, -326}}, gold, 18);
    canvas.polygon({{0, -276}, {48, -326}, {0, -376}, {-48, -326}}, glow, 8);
    // Outside mirrored(), since the highlights belong to the left side only.
    canvas.line({-18, -300}, {-6, -288}, white, 6);
    canvas.ellipse(-26, -318, 10, 10, white);
}

}  // namespace tavorix::costumes
