#include "vision/ModelLocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace tavorix {
namespace {

class ModelLocatorTest : public ::testing::Test {
protected:
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tavorix-locator-" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(root / "first");
        std::filesystem::create_directories(root / "second");
        std::ofstream(root / "second" / "model.tflite") << "x";
    }
    void TearDown() override { std::filesystem::remove_all(root); }
};

TEST_F(ModelLocatorTest, TakesTheFirstFolderThatHoldsTheFile) {
    std::ofstream(root / "first" / "other.tflite") << "x";
    const auto found = ModelLocator::find("model.tflite", {root / "first", root / "second"});
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(*found, root / "second" / "model.tflite");
}

TEST_F(ModelLocatorTest, MissingFileIsAnErrorNamingItAndTheFolders) {
    const auto found = ModelLocator::find("absent.tflite", {root / "first", root / "second"});
    ASSERT_FALSE(found);
    EXPECT_NE(found.error().find("absent.tflite"), std::string::npos);
    EXPECT_NE(found.error().find((root / "second").string()), std::string::npos);
}

TEST_F(ModelLocatorTest, EnvironmentFolderComesFirstAndDataFolderLast) {
    const char* before = std::getenv("TAVORIX_MODELS_DIR");
    const std::string saved = before ? before : "";
    ::setenv("TAVORIX_MODELS_DIR", (root / "first").c_str(), 1);
    const auto folders = ModelLocator::folders();
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ(folders.front(), root / "first");
    EXPECT_EQ(folders.back(), ModelLocator::dataFolder());
    EXPECT_EQ(ModelLocator::dataFolder().filename(), "models");
    EXPECT_EQ(ModelLocator::dataFolder().parent_path().filename(), "tavorix");
    ::unsetenv("TAVORIX_MODELS_DIR");
    EXPECT_NE(ModelLocator::folders().front(), root / "first");
    if (before)
        ::setenv("TAVORIX_MODELS_DIR", saved.c_str(), 1);
}

}  // namespace
}  // namespace tavorix
