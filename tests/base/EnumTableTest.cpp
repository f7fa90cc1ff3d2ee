#include "base/EnumTable.h"

#include <gtest/gtest.h>

namespace tavorix {
namespace {

enum class Shade { light, dark, missing };

constexpr EnumTable<Shade, 2> shadeTable{{{
    {Shade::light, "light", "Világos"},
    {Shade::dark, "dark", "Sötét"},
}}};

TEST(EnumTableTest, AValueWithoutARowIsNotFoundRatherThanTakenForTheFirstCase) {
    EXPECT_FALSE(shadeTable.find(Shade::missing));
    EXPECT_FALSE(shadeTable.raw(Shade::missing));
    EXPECT_FALSE(shadeTable.name(Shade::missing));
    EXPECT_EQ(shadeTable.raw(Shade::dark), "dark");
    EXPECT_EQ(shadeTable.name(Shade::light), "Világos");
    static_assert(!shadeTable.find(Shade::missing));
}

}  // namespace
}  // namespace tavorix
