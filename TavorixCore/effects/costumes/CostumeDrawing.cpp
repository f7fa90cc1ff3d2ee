#include "effects/costumes/CostumeDrawing.h"

namespace tavorix {

// The program has no costume drawings yet: no costume has a head, so none is drawn (the
// effect renderer draws a costume only with both its head and its body).
std::optional<QImage> costumeHead(Costume) {
    return std::nullopt;
}

void drawCostumeBody(Costume, QPainter&) {}

std::vector<std::optional<double>> costumeProfile(const QImage& head) {
    if (head.isNull())
        return {};
    const QImage pixels = head.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull())
        return {};
    std::vector<std::optional<double>> profile;
    for (int x = 0; x < pixels.width(); x += 10) {
        std::optional<double> top;
        for (int j = 0; j < pixels.height(); ++j) {
            if (qAlpha(reinterpret_cast<const QRgb*>(pixels.constScanLine(j))[x]) >= 201) {
                top = double(pixels.height() - j - 300);
                break;
            }
        }
        profile.push_back(top);
    }
    return profile;
}

}  // namespace tavorix
