#include "base/Result.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace tavorix {
namespace {

struct Refusal {
    int code = 0;
};

Result<std::unique_ptr<int>, Refusal> made(int number) {
    if (number < 0)
        return Refusal{number};
    auto value = std::make_unique<int>(number);
    return value;
}

TEST(ResultTest, AValueIsReadThroughEveryAccessor) {
    Result<std::string, Refusal> result = std::string("kép");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "kép");
    EXPECT_EQ(result->size(), 4u);
    result.value() += "ek";
    EXPECT_EQ(std::as_const(result).value(), "képek");
    EXPECT_THROW(result.error(), std::bad_variant_access);
}

TEST(ResultTest, AFailedResultHoldsItsErrorAndNoValue) {
    const auto result = made(-3);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, -3);
    EXPECT_THROW(result.value(), std::bad_variant_access);
}

TEST(ResultTest, AMoveOnlyValueMovesOut) {
    auto result = made(7);
    ASSERT_TRUE(result);
    const std::unique_ptr<int> taken = std::move(result).value();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 7);
    EXPECT_FALSE(*result);
    EXPECT_EQ(**made(8), 8);
}

TEST(ResultTest, AStringIsTheErrorEvenWhenTheValueConvertsFromIt) {
    const Result<std::filesystem::path, std::string> failed = std::string("nem található");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "nem található");
    const Result<std::filesystem::path, std::string> found = std::filesystem::path("/models");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->string(), "/models");
}

Result<void, Refusal> checked(int number) {
    if (number < 0)
        return Refusal{number};
    return {};
}

Result<int, Refusal> doubled(int number) {
    if (auto check = checked(number); !check)
        return check.error();
    return number * 2;
}

TEST(ResultTest, AValuelessResultSucceedsOrHoldsItsError) {
    const auto passed = checked(4);
    EXPECT_TRUE(passed);
    EXPECT_THROW(passed.error(), std::bad_variant_access);
    const auto failed = checked(-2);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, -2);
    Result<void, std::string> made;
    EXPECT_TRUE(made);
    made = std::string("betelt a lemez");
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), "betelt a lemez");
}

TEST(ResultTest, AValuelessFailureCarriesOnAsAnotherResultsError) {
    EXPECT_EQ(*doubled(5), 10);
    const auto failed = doubled(-6);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, -6);
}

}  // namespace
}  // namespace tavorix
