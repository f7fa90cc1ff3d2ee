/*
 * The tests exercise a ClipListModel on a real ClipStore, with in-memory settings and hooks that
 * count load requests and deletions of the selected clip. Clips are added through the rig first;
 * open() then reads them from the folder and builds the model with an optional stored selection.
 * From there each command is judged by the rows, the settings map, the hook counts and the model's
 * Qt signals.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fakes/MemorySettings.h"
#include "fakes/ModelRig.h"
#include "library/Trash.h"
#include "model/ClipListModel.h"
#include "model/PersistedSettings.h"

namespace tavorix::testing {

namespace {

using Key = PersistedSettings::Key;

// The clip list alone, on a store in the rig's folder, with hooks that take notes.
class ClipListModelTest : public ::testing::Test {
protected:
    // The stored ID is passed in directly instead of being read from the settings, so a test can
    // start with a known, unknown or absent choice.
    void open(std::optional<QUuid> stored = std::nullopt) {
        auto store = ClipStore::open(rig_.clipDirectory(), Trash::inFolder(rig_.trashDirectory()));
        ASSERT_TRUE(store) << store.error().description.toStdString();
        store_ = std::move(store).value();
        ClipListModel::Hooks hooks;
        hooks.loadClip = [this] { ++loads_; };
        hooks.selectedDeleted = [this] { ++selectedDeletions_; };
        hooks.report = [this](const QString& text) { reports_.push_back(text); };
        clips_ = std::make_unique<ClipListModel>(*store_, settings_, *desktop_, stored,
                                                 std::move(hooks));
    }
    QVariant role(int row, ClipListModel::Role role) const {
        return clips_->data(clips_->index(row), role);
    }

    fakes::ModelRig rig_;
    std::shared_ptr<fakes::MemorySettings::State> state_ =
        std::make_shared<fakes::MemorySettings::State>();
    fakes::MemorySettings settings_{state_};
    // Taken from rig_, which therefore has to be declared above it.
    std::shared_ptr<Desktop> desktop_ = rig_.parts().desktop;
    std::unique_ptr<ClipStore> store_;
    int loads_ = 0;
    int selectedDeletions_ = 0;
    std::vector<QString> reports_;
    // Declared last and so destroyed first, while the store, settings and desktop it refers to
    // still exist.
    std::unique_ptr<ClipListModel> clips_;
};

TEST_F(ClipListModelTest, RowsCarryTheClipsRolesNewestFirst) {
    ClipStore::Recording over;
    // Only the evening clip is given a background, so the two rows must differ in that role.
    over.hasBackground = true;
    rig_.addClip("Reggel");
    const Clip evening = rig_.addClip("Este", over);
    open();
    ASSERT_EQ(clips_->rowCount(), 2);
    EXPECT_EQ(clips_->count(), 2);
    EXPECT_EQ(role(0, ClipListModel::ClipIDRole).toString(), evening.idText());
    EXPECT_EQ(role(0, ClipListModel::NameRole).toString(), "Este");
    EXPECT_TRUE(role(0, ClipListModel::HasBackgroundRole).toBool());
    EXPECT_FALSE(role(1, ClipListModel::HasBackgroundRole).toBool());
    EXPECT_EQ(role(0, ClipListModel::ThumbnailRole).toString(), store_->thumbnailPath(evening));
    // Row 2 is one past the end of two rows and gives an invalid value instead of reading beyond
    // the list.
    EXPECT_FALSE(role(2, ClipListModel::NameRole).isValid());
    EXPECT_EQ(clips_->roleNames().value(ClipListModel::ClipIDRole), "clipID");
}

TEST_F(ClipListModelTest, TheStoredChoiceStandsOnlyWhileItsClipExists) {
    const Clip morning = rig_.addClip("Reggel");
    const Clip evening = rig_.addClip("Este");
    open(morning.id);
    EXPECT_EQ(clips_->selectedClipID(), morning.id);
    // A random ID matches no clip, so the newest one is chosen instead.
    open(QUuid::createUuid());
    EXPECT_EQ(clips_->selectedClipID(), evening.id);

    clips_->select(morning.idText());
    EXPECT_EQ(clips_->selectedClipID(), morning.id);
    EXPECT_EQ(state_->values.at(Key::selectedClip), morning.idText());
    // The count covers both calls of open() as well, so building the model asks for no load; the
    // one request comes from select().
    EXPECT_EQ(loads_, 1);
    // An unknown ID is ignored without a load request. Clearing the choice does make one, which
    // takes the count from 1 to 2.
    clips_->select(QUuid::createUuid().toString());
    EXPECT_EQ(clips_->selectedClipID(), morning.id);
    clips_->select(QString());
    EXPECT_FALSE(clips_->selectedClipID());
    EXPECT_FALSE(state_->values.contains(Key::selectedClip));
    EXPECT_EQ(loads_, 2);
}

TEST_F(ClipListModelTest, DeletingTheChosenClipHandsOverThenChoosesTheNewest) {
    const Clip morning = rig_.addClip("Reggel");
    const Clip evening = rig_.addClip("Este");
    open(evening.id);
    int resets = 0;
    // Connected after open(), which creates the model anew; a connection to an earlier one would
    // be lost.
    QObject::connect(clips_.get(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    clips_->deleteClip(morning.idText());
    // Deleting a clip that isn't selected leaves the selection alone and doesn't call the hook.
    EXPECT_EQ(selectedDeletions_, 0);
    EXPECT_EQ(clips_->selectedClipID(), evening.id);
    clips_->deleteClip(evening.idText());
    EXPECT_EQ(selectedDeletions_, 1);
    // No clip remains to be chosen after the second deletion, so the selection ends empty.
    EXPECT_FALSE(clips_->selectedClipID());
    EXPECT_EQ(clips_->count(), 0);
    // Each of the two deletions resets the model once.
    EXPECT_EQ(resets, 2);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(ClipListModelTest, ARenameChangesTheRowInPlaceAndABlankNameNothing) {
    const Clip morning = rig_.addClip("Reggel");
    open();
    int resets = 0;
    int changes = 0;
    QObject::connect(clips_.get(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(clips_.get(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
    clips_->rename(morning.idText(), "   ");
    EXPECT_EQ(role(0, ClipListModel::NameRole).toString(), "Reggel");
    // A blank name is dropped before any signal is sent, so views have nothing to redraw.
    EXPECT_EQ(changes, 0);
    clips_->rename(morning.idText(), "  Hétfő ");
    EXPECT_EQ(role(0, ClipListModel::NameRole).toString(), QString::fromUtf8("Hétfő"));
    EXPECT_EQ(changes, 1);
    // The trimmed name arrives as one dataChanged. A reset would make views drop their current
    // item and selection.
    EXPECT_EQ(resets, 0);
}

}  // namespace

}  // namespace tavorix::testing
