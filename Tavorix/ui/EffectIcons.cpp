#include "ui/EffectIcons.h"

#include <QPainter>
#include <map>

#include "effects/costumes/CostumeDrawing.h"
#include "effects/walkers/WalkerDrawing.h"

namespace tavorix::EffectIcons {

namespace {

// Trimmed and scaled so that the longer side is 20 points.
std::optional<QImage> menuPicture(const std::optional<QImage>& drawing) {
    if (!drawing || drawing->isNull())
        return std::nullopt;
    const QImage cut = trimmed(*drawing);
    if (cut.isNull())
        return std::nullopt;
    const int side = 20 * pixelsPerPoint;
    return cut.width() >= cut.height() ? cut.scaledToWidth(side, Qt::SmoothTransformation)
                                       : cut.scaledToHeight(side, Qt::SmoothTransformation);
}

template <class E, std::size_t N>
void add(std::map<QString, QImage>& table, const char* kind, const EnumTable<E, N>& cases,
         std::optional<QImage> (*drawing)(E)) {
    for (const auto& c : cases.cases) {
        if (auto made = menuPicture(drawing(c.value))) {
            table.emplace(QString::fromLatin1(kind) + '/' +
                              QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size())),
                          std::move(*made));
        }
    }
}

// Built on first use; a function-local static is made once even when asked from two threads.
const std::map<QString, QImage>& table() {
    static const std::map<QString, QImage> pictures = [] {
        std::map<QString, QImage> made;
        add(made, "walker", walkerTable, &walkerIcon);
        add(made, "costume", costumeTable, &costumeIcon);
        return made;
    }();
    return pictures;
}

}  // namespace

QImage trimmed(const QImage& picture) {
    QImage coverage(picture.size(), QImage::Format_Alpha8);
    if (coverage.isNull())
        return picture;
    coverage.fill(0);
    {
        QPainter painter(&coverage);
        painter.drawImage(0, 0, picture);
    }
    int left = coverage.width(), right = -1, top = coverage.height(), bottom = -1;
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar* row = coverage.constScanLine(y);
        for (int x = 0; x < coverage.width(); ++x) {
            if (row[x] < 21)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return picture;
    return picture.copy(left, top, right - left + 1, bottom - top + 1);
}

QImage picture(const QString& id) {
    const auto& pictures = table();
    const auto found = pictures.find(id);
    return found == pictures.end() ? QImage() : found->second;
}

QString source(const QString& id) {
    return picture(id).isNull() ? QString() : QStringLiteral("image://effects/") + id;
}

}  // namespace tavorix::EffectIcons
