/*
 * These tests drive a BackgroundModel with a real engine and store, while its surroundings are
 * replaced by in-memory settings and hooks that write down what they were told. A test first puts
 * files into the rig's folder, then calls open(), which builds engine, store, settings model and
 * background model in that order, each relying on the ones before. Commands then go to the model,
 * and the outcome is read from its rows, the settings map and the noted hook calls. TearDown takes
 * the objects apart in reverse, with the engine shut down last.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <memory>

#include "fakes/MemorySettings.h"
#include "fakes/ModelRig.h"
#include "library/Trash.h"
#include "model/BackgroundModel.h"
#include "model/PersistedSettings.h"

namespace tavorix::testing {

namespace {

using Key = PersistedSettings::Key;

// The backgrounds alone, on the rig's engine and library, with hooks that take notes.
class BackgroundModelTest : public ::testing::Test {
protected:
    void open(const QString& storedID = "none") {
        // One set of parts feeds everything: engine, desktop and openBackdrop are separate
        // members, each moved out once, so parts() isn't called again.
        AppModel::Parts parts = rig_.parts();
        engine_ = std::make_unique<Engine>(std::move(parts.engine));
        desktop_ = std::move(parts.desktop);
        auto store =
            BackgroundStore::open(rig_.backgroundDirectory(),
                                  Trash::inFolder(rig_.trashDirectory()), rig_.workDirectory());
        ASSERT_TRUE(store);
        store_ = std::move(store).value();
        preferences_ = std::make_unique<SettingsModel>(memory_, PersistedSettings::read(memory_),
                                                       *engine_, SettingsModel::Hooks{});
        BackgroundModel::Hooks hooks;
        hooks.idle = [this] { return idle_; };
        hooks.chosen = [this](const QString& previous, const QString& chosen) {
            // Each choice becomes one string, "previous>chosen", so a whole sequence can be
            // compared as a vector.
            choices_.push_back(previous + ">" + chosen);
        };
        hooks.loopedImage = [] { return std::optional<QString>(); };
        hooks.applyClipBackdrop = [this] { ++clipBackdrops_; };
        hooks.deleted = [this](const QString& id) { deleted_.push_back(id); };
        hooks.report = [this](const QString& text) { reports_.push_back(text); };
        backgrounds_ = std::make_unique<BackgroundModel>(
            *engine_, *store_, memory_, *preferences_, *desktop_, storedID,
            std::map<QString, Framing>{}, std::move(parts.openBackdrop), std::move(hooks));
    }
    void TearDown() override {
        // The background model was given references to the settings model and the engine, so it
        // goes first. The engine is null if a test never called open().
        backgrounds_.reset();
        preferences_.reset();
        if (engine_)
            engine_->shutdown();
    }
    QVariant role(int row, BackgroundModel::Role role) const {
        return backgrounds_->data(backgrounds_->index(row), role);
    }

    fakes::ModelRig rig_;
    std::shared_ptr<fakes::MemorySettings::State> state_ =
        std::make_shared<fakes::MemorySettings::State>();
    fakes::MemorySettings memory_{state_};
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<Desktop> desktop_;
    std::unique_ptr<BackgroundStore> store_;
    std::unique_ptr<SettingsModel> preferences_;
    std::unique_ptr<BackgroundModel> backgrounds_;
    bool idle_ = true;
    std::vector<QString> choices_;
    int clipBackdrops_ = 0;
    std::vector<QString> deleted_;
    std::vector<QString> reports_;
};

TEST_F(BackgroundModelTest, RowsCarryTheLibrarysItemsWithTheirStills) {
    const QString still = rig_.addStill(Qt::darkCyan);
    const QString video = rig_.addVideoBackground(Qt::darkRed);
    open();
    ASSERT_EQ(backgrounds_->rowCount(), 2);
    EXPECT_EQ(role(0, BackgroundModel::BackgroundIDRole).toString(), still);
    EXPECT_FALSE(role(0, BackgroundModel::IsVideoRole).toBool());
    // A picture serves as its own still, whereas the video in row 1 has a separate .jpeg.
    EXPECT_EQ(role(0, BackgroundModel::StillRole), role(0, BackgroundModel::PathRole));
    EXPECT_EQ(role(1, BackgroundModel::BackgroundIDRole).toString(), video);
    EXPECT_TRUE(role(1, BackgroundModel::IsVideoRole).toBool());
    EXPECT_TRUE(role(1, BackgroundModel::StillRole).toString().endsWith(".jpeg"));
}

TEST_F(BackgroundModelTest, AMissingBackgroundFallsBackToBlurAndIsStoredSo) {
    open("gone.jpg");
    // The missing ID is kept until it is set again. The hook hears the ID as requested, hence
    // "gone.jpg>gone.jpg", while the model and the settings end up with "blur".
    backgrounds_->setBackground(backgrounds_->backgroundID());
    EXPECT_EQ(backgrounds_->backgroundID(), "blur");
    EXPECT_EQ(state_->values.at(Key::background), "blur");
    EXPECT_EQ(choices_, std::vector<QString>{"gone.jpg>gone.jpg"});
}

TEST_F(BackgroundModelTest, FramingIsKeptPerBackgroundOnlyWhileIdle) {
    const QString still = rig_.addStill(Qt::darkCyan);
    open();
    backgrounds_->setBackground(still);
    EXPECT_TRUE(backgrounds_->showsStill());
    // A framing set while not idle is dropped, not postponed: the map is still empty and the later
    // backdrop count is 1, not 2.
    idle_ = false;
    backgrounds_->setFraming(2, 0, 0);
    EXPECT_TRUE(backgrounds_->framings().empty());
    idle_ = true;
    backgrounds_->setFraming(2, 0, 0);
    EXPECT_EQ(backgrounds_->framing(), Framing(2, 0, 0));
    EXPECT_EQ(clipBackdrops_, 1);
    EXPECT_TRUE(state_->values.contains(Key::framings));
    // The values 1, 0, 0 remove the entry instead of storing it.
    backgrounds_->setFraming(1, 0, 0);
    EXPECT_TRUE(backgrounds_->framings().empty());

    // Stores a framing again, so that the deletion has one to remove along with the chosen
    // background.
    backgrounds_->setFraming(1.5, 0, 0);
    backgrounds_->deleteBackground(backgrounds_->backgrounds().front());
    EXPECT_EQ(deleted_, std::vector<QString>{still});
    EXPECT_TRUE(backgrounds_->framings().empty());
    EXPECT_EQ(backgrounds_->backgroundID(), "blur");
    EXPECT_EQ(backgrounds_->count(), 0);
    EXPECT_TRUE(reports_.empty());
}

}  // namespace

}  // namespace tavorix::testing
