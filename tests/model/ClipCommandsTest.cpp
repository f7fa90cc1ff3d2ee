/*
 * These tests send clip commands through the whole application model and check how selection, loop
 * mode, stored settings and the loaded clip move together. Selecting or playing a clip makes the
 * rig note a clip open; when it completes, the loop reports that clip as loaded. With
 * rig.holdOpens set, opens wait until finishClip() ends them by index, so a test decides their
 * order and success. The two clips are added before the model starts, and the list keeps the
 * newest first.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ModelFixture.h"
#include "support/ScopedVariable.h"

namespace tavorix::testing {
namespace {

class ClipCommandsTest : public ModelTest {
protected:
    void SetUp() override {
        older = rig.addClip("régi");
        newer = rig.addClip("új");
        // Without this the model would start in the loop as soon as it finds a clip, and the tests
        // couldn't watch it go there from live.
        rig.settings->values[Key::playOnLaunch] = false;
    }
    Clip older;
    Clip newer;
};

// Built on ModelTest, not on the fixture above, so that the library is empty. Both ways into the
// loop are refused.
TEST_F(ModelTest, LoopWithoutAnySelectedClipStaysLive) {
    startWithCamera();
    model().loop()->setMode(SourceMode::loop);
    EXPECT_EQ(model().loop()->mode(), SourceMode::live);
    model().loop()->toggleMode();
    EXPECT_EQ(model().loop()->mode(), SourceMode::live);
}

TEST_F(ClipCommandsTest, PlayAlwaysEndsInTheLoopWithThatClipLoaded) {
    startWithCamera();
    ASSERT_EQ(model().loop()->mode(), SourceMode::live);
    model().loop()->play(older.idText());
    rig.settle();
    EXPECT_EQ(model().loop()->mode(), SourceMode::loop);
    EXPECT_EQ(model().clips()->selectedClipID(), older.id);
    EXPECT_EQ(model().loop()->loadedClipID(), older.id);
    EXPECT_EQ(stored(Key::selectedClip), older.idText());
    // Playing the clip that already loops isn't a toggle: the mode stays loop.
    model().loop()->play(older.idText());
    EXPECT_EQ(model().loop()->mode(), SourceMode::loop);
}

TEST_F(ClipCommandsTest, OnlyTheNewestClipLoadReachesTheEngine) {
    rig.holdOpens = true;
    startWithCamera();
    ASSERT_EQ(rig.clipOpens.size(), 1u);  // the start loads the newest clip
    model().clips()->select(older.idText());
    ASSERT_EQ(rig.clipOpens.size(), 2u);
    // Open 0 is the newer clip from the start, open 1 the older one just selected. They finish in
    // reverse, so the outdated open 0 comes last and must not replace the older clip.
    rig.finishClip(1);
    rig.finishClip(0);
    rig.settle();
    EXPECT_EQ(model().loop()->loadedClipID(), older.id);
    // A failure of a load that was given up is not reported either.
    model().clips()->select(newer.idText());
    model().clips()->select(older.idText());
    // Open 2 is the newer clip and open 3 the older one. The current load succeeds first, then the
    // abandoned one fails without leaving an error.
    rig.finishClip(3);
    rig.finishClip(2, false);
    rig.settle();
    EXPECT_EQ(model().loop()->loadedClipID(), older.id);
    EXPECT_TRUE(model().error().isEmpty());
}

TEST_F(ClipCommandsTest, ClipThatCannotBePlayedFallsBackToLive) {
    rig.holdOpens = true;
    startWithCamera();
    model().loop()->play(older.idText());
    // The mode changes as soon as play() is called, before the clip is open, so a failed open has
    // to take it back.
    ASSERT_EQ(model().loop()->mode(), SourceMode::loop);
    // The last open is the one play() asked for; the open from the start stays unfinished.
    rig.finishClip(rig.clipOpens.size() - 1, false);
    rig.settle();
    EXPECT_EQ(model().loop()->mode(), SourceMode::live);
    EXPECT_TRUE(model().error().startsWith(QString::fromUtf8("A klip nem játszható le: ")));
}

TEST_F(ClipCommandsTest, DeletingTheSelectedClipWhileLoopingGoesLiveAndSelectsTheNewest) {
    startWithCamera();
    model().loop()->play(older.idText());
    model().clips()->deleteClip(older.idText());
    rig.settle();
    EXPECT_EQ(model().loop()->mode(), SourceMode::live);
    EXPECT_EQ(model().clips()->selectedClipID(), newer.id);
    ASSERT_EQ(model().clips()->clips().size(), 1u);
    // Back into the loop for the second case: deleting the last clip leaves nothing to select, so
    // the stored key is removed too.
    model().loop()->play(newer.idText());
    model().clips()->deleteClip(newer.idText());
    EXPECT_EQ(model().loop()->mode(), SourceMode::live);
    EXPECT_FALSE(model().clips()->selectedClipID());
    EXPECT_FALSE(stored(Key::selectedClip).isValid());
}

TEST_F(ClipCommandsTest, ADeletedClipGoesToTheTrashTheModelWasGiven) {
    // The user's own trash lies under XDG_DATA_HOME. Pointing that variable into the test's folder
    // lets the test see whether anything went there instead of to the rig's trash.
    const QString userTrash = rig.directory.filePath("data/Trash");
    const ScopedVariable dataHome("XDG_DATA_HOME",
                                  QFile::encodeName(rig.directory.filePath("data")));
    startWithCamera();
    model().clips()->deleteClip(older.idText());
    EXPECT_TRUE(model().error().isEmpty()) << model().error().toStdString();
    EXPECT_TRUE(
        QFileInfo::exists(QDir(rig.trashDirectory()).filePath("files/" + older.idText() + ".mov")));
    EXPECT_FALSE(QFileInfo::exists(userTrash));
}

TEST_F(ClipCommandsTest, DeletingAnotherClipKeepsTheLoop) {
    startWithCamera();
    model().loop()->play(newer.idText());
    model().clips()->deleteClip(older.idText());
    EXPECT_EQ(model().loop()->mode(), SourceMode::loop);
    EXPECT_EQ(model().clips()->selectedClipID(), newer.id);
}

TEST_F(ClipCommandsTest, SelectingAnIdThatIsNotInTheLibraryChangesNothing) {
    startWithCamera();
    model().loop()->play(older.idText());
    ASSERT_EQ(model().loop()->loadedClipID(), older.id);
    // Noted so that the end of the test can show that no ignored selection opened a clip again.
    const std::size_t opens = rig.clipOpens.size();
    const QString gone = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // One ID is well formed but unknown, the other can't be parsed; both must leave selection,
    // setting, mode and loaded clip alone.
    for (const QString& id : {gone, QString("nem-azonosító")}) {
        model().clips()->select(id);
        rig.settle();
        EXPECT_EQ(model().clips()->selectedClipID(), older.id) << id.toStdString();
        EXPECT_EQ(stored(Key::selectedClip), older.idText());
        EXPECT_EQ(model().loop()->mode(), SourceMode::loop);
        EXPECT_EQ(model().loop()->loadedClipID(), older.id);
    }
    // The overload that takes a QUuid ignores an unknown ID as well.
    model().clips()->select(std::optional(QUuid::fromString(gone)));
    EXPECT_EQ(model().clips()->selectedClipID(), older.id);
    EXPECT_EQ(rig.clipOpens.size(), opens);
    // An empty id still clears the choice.
    model().clips()->select(QString());
    EXPECT_FALSE(model().clips()->selectedClipID());
}

TEST_F(ClipCommandsTest, RenamingTrimsAndBlankNamesChangeNothing) {
    startWithCamera();
    model().clips()->rename(older.idText(), "   ");
    // The older clip is at the back, as the list runs from newest to oldest.
    EXPECT_EQ(model().clips()->clips().back().name, "régi");
    model().clips()->rename(older.idText(), "  Reggeli  \n");
    EXPECT_EQ(model().clips()->clips().back().name, "Reggeli");
}

TEST_F(ClipCommandsTest, ARenameThatCannotBeSavedShowsTheErrorAndKeepsTheOldName) {
    startWithCamera();
    // A folder at the name the index is written under: the save fails, even as root.
    ASSERT_TRUE(QDir().mkpath(QDir(rig.clipDirectory()).filePath(".index.json.partial")));
    model().clips()->rename(older.idText(), "Reggeli");
    EXPECT_EQ(model().clips()->clips().back().name, "régi");
    // The store's own list is checked too: a failed save must not leave the new name in memory,
    // where it would differ from the index on disk.
    EXPECT_EQ(model().store().clips().back().name, "régi");
    EXPECT_EQ(model().error(),
              "Nem sikerült elmenteni a fájlt: index.json (ezen a néven mappa van, nem fájl).");
}

TEST_F(ClipCommandsTest, TurningSmoothLoopOffReloadsTheClipWithoutFade) {
    startWithCamera();
    ASSERT_EQ(rig.clipOpens.back().fade, 0.5);
    model().settings()->setSmoothLoop(false);
    // The fade is fixed when a clip is opened, so the change from 0.5 to 0 takes a new open. The
    // path shows that it is the same clip.
    EXPECT_EQ(rig.clipOpens.back().fade, 0);
    EXPECT_EQ(rig.clipOpens.back().path, model().store().videoPath(newer));
}

TEST_F(ClipCommandsTest, RevealShowsTheClipMovieInTheFileManager) {
    startWithCamera();
    model().clips()->revealClip(older.idText());
    EXPECT_EQ(rig.desktop->revealed, std::vector<QString>{model().store().videoPath(older)});
}

}  // namespace
}  // namespace tavorix::testing
