#include "effects/walkers/Silhouette.h"

#include <gtest/gtest.h>

namespace tavorix {
namespace {

TEST(SilhouetteTest, PointsAlongThePathAreClampedToItsEnds) {
    const Silhouette line({{0, 0}, {10, 0}, {10, 20}});
    struct Case {
        double t;
        Point expected;
    };
    for (const Case& c : {Case{-1, {0, 0}}, Case{0.25, {5, 0}}, Case{0.5, {10, 0}},
                          Case{0.75, {10, 10}}, Case{1, {10, 20}}, Case{2, {10, 20}}}) {
        EXPECT_EQ(line.point(c.t), c.expected) << c.t;
    }
    EXPECT_EQ(line.length(), 30);
}

TEST(SilhouetteTest, TheTopIsTheFractionAtTheFirstHighestPoint) {
    EXPECT_EQ(Silhouette({{0, 1}, {1, 5}, {2, 9}, {3, 9}, {4, 2}}).top(), 0.5);
    EXPECT_EQ(Silhouette({{0, 7}}).top(), 0);
    EXPECT_EQ(Silhouette().length(), 0);
}

}  // namespace
}  // namespace tavorix
