#include "effects/costumes/CostumeDrawing.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace tavorix {
namespace {

TEST(CostumeDrawingTest, TheProfileIsTheTopMostOpaqueRowOfEveryTenthColumn) {
    QImage head(640, 720, QImage::Format_ARGB32_Premultiplied);
    head.fill(Qt::transparent);
    QPainter painter(&head);
    // A helmet over columns 100…539 from row 120 down, with a faint rim (alpha 200) above it
    // and an opaque hole-free band lower down in column 20.
    painter.fillRect(100, 120, 440, 400, QColor(200, 30, 30));
    painter.fillRect(100, 100, 440, 20, QColor(200, 30, 30, 200));
    painter.fillRect(20, 600, 1, 10, QColor(0, 0, 0, 201));
    painter.end();

    const auto profile = costumeProfile(head);
    ASSERT_EQ(profile.size(), 64u);
    EXPECT_EQ(profile[0], std::nullopt);
    EXPECT_EQ(profile[2], 720.0 - 600 - 300);
    EXPECT_EQ(profile[10], 720.0 - 120 - 300);
    EXPECT_EQ(profile[53], 720.0 - 120 - 300);
    EXPECT_EQ(profile[54], std::nullopt);
}

TEST(CostumeDrawingTest, AnUnreadableHeadHasNoProfile) {
    EXPECT_TRUE(costumeProfile(QImage()).empty());
}

}  // namespace
}  // namespace tavorix
