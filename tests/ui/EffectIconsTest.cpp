/*
 * Checks the menu icons of the effects in two steps: how a picture is cut to the pixels that
 * count, and whether the entries the menus list have a finished drawing. The second test takes its
 * ids from EffectChoices, so a walker or costume added there without a drawing fails here.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "UiApplication.h"
#include "ui/EffectChoices.h"
#include "ui/EffectIcons.h"

namespace tavorix::testing {

namespace {

TEST(EffectIcons, TrimmingKeepsThePixelsCoveredAtLeast21Of255) {
    QImage picture(50, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setPixel(3, 30, qRgba(0, 0, 0, 20));    // too faint to count
    picture.setPixel(10, 5, qRgba(0, 0, 0, 21));    // top left of what counts
    picture.setPixel(29, 18, qRgba(0, 0, 0, 255));  // bottom right
    const QImage cut = EffectIcons::trimmed(picture);
    // Columns 10 to 29 and rows 5 to 18, both ends included, make 20 × 14. Had the faint pixel at
    // (3, 30) counted, the cut would be 27 × 26.
    EXPECT_EQ(cut.size(), QSize(20, 14));
    EXPECT_EQ(qAlpha(cut.pixel(0, 0)), 21);

    QImage faint(8, 8, QImage::Format_ARGB32_Premultiplied);
    faint.fill(qRgba(0, 0, 0, 20));
    EXPECT_EQ(EffectIcons::trimmed(faint).size(), QSize(8, 8)) << "nothing counts: unchanged";
}

TEST(EffectIcons, EveryWalkerAndCostumeHasItsDrawingTwentyPointsOnItsLongerSide) {
    ensureUiApplication();
    for (const char* kind : {"walker", "costume"}) {
        const QVariantList rows =
            QString(kind) == "walker" ? EffectChoices::walkers() : EffectChoices::costumes();
        ASSERT_FALSE(rows.isEmpty());
        for (const QVariant& row : rows) {
            const QString id = QString(kind) + '/' + row.toMap().value("raw").toString();
            const QImage picture = EffectIcons::picture(id);
            ASSERT_FALSE(picture.isNull()) << id.toStdString();
            EXPECT_EQ(std::max(picture.width(), picture.height()), 20 * EffectIcons::pixelsPerPoint)
                << id.toStdString();
            EXPECT_EQ(row.toMap().value("picture").toString(), "image://effects/" + id);
        }
    }
    // An unknown id gives a null picture and an empty source, not a failure.
    EXPECT_TRUE(EffectIcons::picture("walker/unicorn").isNull());
    EXPECT_TRUE(EffectIcons::source("costume/unicorn").isEmpty());
}

}  // namespace

}  // namespace tavorix::testing
