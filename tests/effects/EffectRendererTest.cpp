#include "effects/EffectRenderer.h"

#include <gtest/gtest.h>

namespace tavorix {
namespace {

TEST(EffectRendererTest, IsActiveWithAnyChoiceOrATransitionStillRunning) {
    EffectRenderer effects;
    EXPECT_FALSE(effects.isActive());
    effects.setCostume(Costume::fox);
    EXPECT_TRUE(effects.isActive());
    effects.setCostume(std::nullopt);
    effects.setWalker(Walker::car);
    EXPECT_TRUE(effects.isActive());
    effects.setWalker(std::nullopt);
    effects.setLooks({Look::neon});
    EXPECT_TRUE(effects.isActive());
    effects.setLooks({});
    EXPECT_FALSE(effects.isActive());
    effects.setVanish(Vanish::burn);
    EXPECT_TRUE(effects.isActive());
}

TEST(EffectRendererTest, VanishKindIsKeptWhileThePersonComesBack) {
    EffectRenderer effects;
    EXPECT_EQ(effects.vanishing(), Vanish::wiper);
    effects.setVanish(Vanish::melt);
    EXPECT_EQ(effects.vanishing(), Vanish::melt);
    effects.setVanish(std::nullopt);
    EXPECT_EQ(effects.vanishing(), Vanish::melt);
    EXPECT_FALSE(effects.vanish());
}

}  // namespace
}  // namespace tavorix
