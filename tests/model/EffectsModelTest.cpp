/*
 * Checks the effect choices both through their direct methods and through the Qt properties that a
 * view would set. Every test works on one EffectsModel bound to a real Engine built from the rig's
 * fake parts, with no AppModel around it. The property test converts view kinds into engine values
 * and back, and counts the change signal on the way.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "fakes/ModelRig.h"
#include "model/EffectsModel.h"

namespace tavorix::testing {

namespace {

using CostumeKind = EffectKind::CostumeKind;
using LookKind = EffectKind::LookKind;
using VanishKind = EffectKind::VanishKind;
using WalkerKind = EffectKind::WalkerKind;

// The effect choices alone, on the rig's engine.
class EffectsModelTest : public ::testing::Test {
protected:
    EffectsModelTest() : engine_(std::make_unique<Engine>(rig_.parts().engine)) {}
    ~EffectsModelTest() override { engine_->shutdown(); }

    fakes::ModelRig rig_;
    // Declared before effects_, which holds on to the engine: members are destroyed in reverse, so
    // the engine outlives the model.
    std::unique_ptr<Engine> engine_;
    EffectsModel effects_{*engine_};
};

TEST_F(EffectsModelTest, VanishTogglesOffWhateverIsAskedWhileOneIsActive) {
    effects_.toggleVanish(VanishKind::Dust);
    EXPECT_EQ(effects_.vanish(), Vanish::dust);
    // Asking for Melt while Dust is active ends with no vanish at all, not with Melt.
    effects_.toggleVanish(VanishKind::Melt);
    EXPECT_FALSE(effects_.vanish());
}

TEST_F(EffectsModelTest, ClearLooksRemovesOnlyThoseLooks) {
    effects_.setLooks({Look::neon, Look::fire, Look::fireworks});
    effects_.clearLooks({int(LookKind::Neon), int(LookKind::Fire)});
    EXPECT_EQ(effects_.looks(), std::set<Look>{Look::fireworks});
}

TEST_F(EffectsModelTest, TheViewsKindsMapOntoTheChoicesAndAKindOutsideIsRefused) {
    int changes = 0;
    QObject::connect(&effects_, &EffectsModel::effectsChanged, [&] { ++changes; });
    EXPECT_TRUE(effects_.setProperty("costume", QVariant::fromValue(CostumeKind::Fox)));
    EXPECT_EQ(effects_.costume(), Costume::fox);
    EXPECT_TRUE(effects_.setProperty("walker", QVariant::fromValue(WalkerKind::Dog)));
    EXPECT_EQ(effects_.walker(), Walker::dog);
    EXPECT_TRUE(effects_.setProperty("vanish", QVariant::fromValue(VanishKind::Wiper)));
    EXPECT_EQ(effects_.vanish(), Vanish::wiper);
    EXPECT_TRUE(effects_.setProperty(
        "looks",
        QVariant::fromValue(QList<int>{int(LookKind::Fireworks), int(LookKind::Cartoon)})));
    EXPECT_EQ(effects_.looks(), (std::set<Look>{Look::cartoon, Look::fireworks}));
    // The looks were set as Fireworks, Cartoon but read back as Cartoon, Fireworks: the order
    // given is not kept.
    EXPECT_EQ(effects_.property("looks").value<QList<int>>(),
              (QList<int>{int(LookKind::Cartoon), int(LookKind::Fireworks)}));
    // One signal for each of the four properties set, and one for the two looks together.
    EXPECT_EQ(changes, 4);

    effects_.setProperty("costume", QVariant::fromValue(CostumeKind(99)));
    // Bad entries are dropped one by one: -1 and 6 go, Cartoon stays, and Fireworks goes because
    // the list replaces the earlier choice.
    effects_.setProperty("looks", QVariant::fromValue(QList<int>{-1, int(LookKind::Cartoon), 6}));
    EXPECT_EQ(effects_.costume(), Costume::fox);
    EXPECT_EQ(effects_.looks(), std::set<Look>{Look::cartoon});

    effects_.setProperty("costume", QVariant::fromValue(CostumeKind::NoCostume));
    EXPECT_FALSE(effects_.costume());
    EXPECT_EQ(effects_.property("costume").value<CostumeKind>(), CostumeKind::NoCostume);
}

}  // namespace

}  // namespace tavorix::testing
