/*
 * Checks what the app model makes of the state it finds at its start: stored settings, clip and
 * background folders, a chosen clip or background, and the virtual camera. The tests prepare that
 * state in the rig first, because the model reads it while starting, and then look at the model
 * and at what was stored. Restart tests stop and start the same rig, whose settings and folders
 * carry over. The last group feeds in damaged indexes, unusable folders and named pipes, which
 * must not stop or confuse the start beyond what is reported.
 */
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

#include "ModelFixture.h"
#include "fakes/NumberedMovie.h"
#include "support/TestFiles.h"

namespace tavorix::testing {
namespace {

TEST_F(ModelTest, StartsOnTheStoredSettingsClamped) {
    // Values beyond a limit come back as that limit: 2 seconds becomes 5, zoom 3 becomes 2 and a
    // blur of -1 becomes 0. blurStrength is left out on purpose, so the check on it below sees the
    // default of 0.45.
    rig.settings->values = {{Key::seconds, 2.0},
                            {Key::zoom, 3.0},
                            {Key::imageBlur, -1.0},
                            {Key::playOnLaunch, false},
                            {Key::mirrorPreview, false}};
    startWithCamera();
    EXPECT_EQ(model().settings()->seconds(), 5);
    EXPECT_EQ(model().settings()->zoom(), 2);
    EXPECT_EQ(model().settings()->imageBlur(), 0);
    EXPECT_FALSE(model().settings()->playOnLaunch());
    EXPECT_FALSE(model().settings()->mirrorPreview());
    EXPECT_EQ(model().settings()->blurStrength(), 0.45);
    // Reading clamps; nothing is written back.
    EXPECT_EQ(stored(Key::seconds), 2.0);
}

TEST_F(ModelTest, SettingsAreWrittenWhenSetAndReadBackOnTheNextStart) {
    startWithCamera();
    model().settings()->setSeconds(45);
    model().settings()->setZoom(1.5);
    model().settings()->setBlurStrength(0.8);
    model().settings()->setSmoothLoop(false);
    // The settings store belongs to the rig and outlives the stop, so what is read after the start
    // has come through it.
    rig.stop();
    rig.start();
    EXPECT_EQ(model().settings()->seconds(), 45);
    EXPECT_EQ(model().settings()->zoom(), 1.5);
    EXPECT_EQ(model().settings()->blurStrength(), 0.8);
    EXPECT_FALSE(model().settings()->smoothLoop());
}

// Starts from valid values in both the model and the store, so a refusal shows as nothing having
// changed in either.
TEST_F(ModelTest, NumbersThatAreNotFiniteAreRefusedBeforeTheyAreStored) {
    startWithCamera();
    model().settings()->setSeconds(45);
    model().settings()->setZoom(1.5);
    model().settings()->setBlurStrength(0.8);
    model().settings()->setImageBlur(0.3);
    // NaN compares false with everything, so a plain range check can let it through. Infinity
    // could be mistaken for a large value and clamped, but the expected result is the old value,
    // 45 seconds for instance, and not the upper limit.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        model().settings()->setSeconds(bad);
        model().settings()->setZoom(bad);
        model().settings()->setBlurStrength(bad);
        // The sign is turned so that minus infinity is tried as well, at the end where imageBlur
        // has its limit of 0.
        model().settings()->setImageBlur(-bad);
    }
    EXPECT_EQ(model().settings()->seconds(), 45);
    EXPECT_EQ(model().settings()->zoom(), 1.5);
    EXPECT_EQ(model().settings()->blurStrength(), 0.8);
    EXPECT_EQ(model().settings()->imageBlur(), 0.3);
    // Checked apart from the model's values, since a bad number could be refused in one place and
    // still be written to the other.
    EXPECT_EQ(stored(Key::seconds), 45.0);
    EXPECT_EQ(stored(Key::zoom), 1.5);
    EXPECT_EQ(stored(Key::blurStrength), 0.8);
    EXPECT_EQ(stored(Key::imageBlur), 0.3);
}

TEST_F(ModelTest, MissingLibraryFoldersAreCreated) {
    // The rig provides both folders, so they have to be removed before the start for the model to
    // have anything to create.
    ASSERT_TRUE(QDir(rig.clipDirectory()).removeRecursively());
    ASSERT_TRUE(QDir(rig.backgroundDirectory()).removeRecursively());
    startWithCamera();
    EXPECT_TRUE(QDir(rig.clipDirectory()).exists());
    EXPECT_TRUE(QDir(rig.backgroundDirectory()).exists());
    EXPECT_TRUE(model().clips()->clips().empty());
}

TEST_F(ModelTest, StoredSelectionOfADeletedClipSelectsTheNewestClip) {
    rig.addClip("régi");
    const Clip newest = rig.addClip("új");
    // A fresh random id that none of the clips has, written without braces and in capitals like
    // the ids of real clips, so that it fails for being unknown and not for its form.
    rig.settings->values[Key::selectedClip] =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    startWithCamera();
    EXPECT_EQ(model().clips()->selectedClipID(), newest.id);
    // playOnLaunch is on by default: the start is in the loop, with the selected clip loaded.
    EXPECT_EQ(model().loop()->mode(), SourceMode::loop);
    EXPECT_EQ(model().loop()->loadedClipID(), newest.id);
}

TEST_F(ModelTest, StoredSelectionOfAnExistingClipIsKept) {
    const Clip older = rig.addClip("régi");
    rig.addClip("új");
    // The older of the two is chosen here, because the newest would be selected even if the stored
    // id were ignored.
    rig.settings->values[Key::selectedClip] = older.idText();
    startWithCamera();
    EXPECT_EQ(model().clips()->selectedClipID(), older.id);
}

TEST_F(ModelTest, WithoutClipsNothingIsSelectedAndTheStartIsLiveDespitePlayOnLaunch) {
    startWithCamera();
    EXPECT_FALSE(model().clips()->selectedClipID());
    EXPECT_EQ(model().loop()->mode(), SourceMode::live);
    // Not even an attempt to open a clip is made when there is none to select.
    EXPECT_TRUE(rig.clipOpens.empty());
}

TEST_F(ModelTest, StoredBackgroundNamingADeletedFileStartsWithBlurAndIsRewritten) {
    rig.settings->values[Key::background] = QString("1234.jpg");
    startWithCamera();
    EXPECT_EQ(model().backgrounds()->backgroundID(), "blur");
    // Unlike a number out of range, which is clamped on reading and left in the store, a
    // background that no longer exists is replaced in the store too.
    EXPECT_EQ(stored(Key::background), QString("blur"));
}

TEST_F(ModelTest, StoredStillBackgroundIsChosenAgain) {
    const QString still = rig.addStill(Qt::darkGreen);
    rig.settings->values[Key::background] = still;
    startWithCamera();
    EXPECT_EQ(model().backgrounds()->backgroundID(), still);
    EXPECT_EQ(model().backgrounds()->editableBackground(), still);
}

TEST_F(ModelTest, MissingVirtualCameraIsReportedOnlyAfterTheGraceAndTheGuideOpensOnce) {
    startWithCamera();
    // Each updateTarget with no value stands for one more look that found no camera. The first
    // comes right after the start and is kept quiet; the same answer 4.5 s later raises the
    // warning and opens the guide.
    model().output()->updateTarget(std::nullopt);
    EXPECT_FALSE(model().output()->outputMissing());
    EXPECT_FALSE(model().output()->showSetup());
    rig.clock->advance(4.5);
    model().output()->updateTarget(std::nullopt);
    EXPECT_TRUE(model().output()->outputMissing());
    EXPECT_TRUE(model().output()->showSetup());
    model().output()->setShowSetup(false);
    // Closing the guide is remembered: a further look without a camera does not bring it back.
    model().output()->updateTarget(std::nullopt);
    EXPECT_FALSE(model().output()->showSetup());
    // Toggling the broadcast withdraws the warning, although no camera has been found.
    model().output()->toggleBroadcast();
    EXPECT_FALSE(model().output()->outputMissing());
}

TEST_F(ModelTest, FoundVirtualCameraClearsTheWarningAndClosesTheGuide) {
    startWithCamera();
    // Gets past the grace first, so that there is a warning and an open guide for the found camera
    // to clear.
    rig.clock->advance(5);
    model().output()->updateTarget(std::nullopt);
    ASSERT_TRUE(model().output()->showSetup());
    // The engine's ticks connect the counting camera and report it.
    rig.advance(0.5);
    ASSERT_TRUE(model().output()->target());
    EXPECT_EQ(model().output()->target()->uid, "counter");
    EXPECT_FALSE(model().output()->outputMissing());
    EXPECT_FALSE(model().output()->showSetup());
}

TEST_F(ModelTest, ObsIsFoundThroughTheDesktopByItsDesktopEntry) {
    startWithCamera();
    EXPECT_TRUE(model().obsAppURL().isEmpty());
    // Added after the start and after a first empty answer, so the desktop must be asked on each
    // call and the earlier answer not kept.
    rig.desktop->applications[AppModel::obsDesktopEntry] = "/usr/share/applications/obs.desktop";
    EXPECT_EQ(model().obsAppURL(), "/usr/share/applications/obs.desktop");
}

TEST_F(ModelTest, ADamagedClipIndexIsRebuiltAndTheUserToldOnce) {
    // The movie below is named after this id, so a rebuild can find the clip again from the file
    // name even when the index tells nothing.
    const QString id = "6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB";
    const QString index = QDir(rig.clipDirectory()).filePath("index.json");
    // Puts the duration into the JSON as raw text, so it can be a number, a quoted word or a value
    // out of range while the rest of the entry stays valid.
    const auto withDuration = [&](const QByteArray& duration) {
        return R"([{"id":")" + id.toUtf8() + R"(","name":"a","created":1,"duration":)" + duration +
               "}]";
    };
    struct Damage {
        const char* name;
        std::function<void()> make;
    };
    // Cut at 30 characters, the text ends in the middle of the id. "{}" is valid JSON but not the
    // expected list. The pipe is no regular file: an ordinary open for reading would wait for a
    // writer that does not come, and the start would hang.
    const Damage damages[] = {
        {"truncated", [&] { writeFile(index, withDuration("6").left(30)); }},
        {"empty", [&] { writeFile(index, ""); }},
        {"an empty object", [&] { writeFile(index, "{}"); }},
        {"a word for the duration", [&] { writeFile(index, withDuration(R"("seven")")); }},
        {"a duration of 1e300", [&] { writeFile(index, withDuration("1e300")); }},
        {"a negative duration", [&] { writeFile(index, withDuration("-6")); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(index).constData(), 0600), 0); }},
    };
    ASSERT_TRUE(
        fakes::NumberedMovie::regular(30).write(QDir(rig.clipDirectory()).filePath(id + ".mov")));
    rig.plug("/dev/video0", "Front");
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Clears away the index rebuilt in the round before; mkfifo in particular fails when the
        // name is taken.
        QFile::remove(index);
        // An ASSERT inside the lambda leaves only the lambda, so this is what stops the test when
        // the damage could not be made.
        ASSERT_NO_FATAL_FAILURE(damage.make());
        rig.start();
        ASSERT_TRUE(rig.started()) << rig.failure->details.toStdString();
        ASSERT_EQ(model().clips()->clips().size(), 1u);
        EXPECT_EQ(model().clips()->clips()[0].idText(), id);
        EXPECT_EQ(model().clips()->selectedClipID(), model().clips()->clips()[0].id);
        // The user hears of it through the model's error text and not through a desktop alert,
        // since the app does start.
        EXPECT_TRUE(model().error().startsWith(QString::fromUtf8("A klipek listája megsérült")))
            << model().error().toStdString();
        EXPECT_TRUE(rig.desktop->alerts.empty());
        // The next start reads the rebuilt index and says nothing.
        rig.stop();
        rig.start();
        ASSERT_TRUE(rig.started());
        EXPECT_EQ(model().clips()->clips().size(), 1u);
        EXPECT_TRUE(model().error().isEmpty());
        rig.stop();
    }
    // Each damaged index is set aside under a name of its own, so seven rounds must leave seven
    // copies. QDir::System is needed for the pipe to be listed.
    const QStringList copies =
        QDir(rig.clipDirectory())
            .entryList({"index.json.damaged-*"}, QDir::AllEntries | QDir::System);
    EXPECT_EQ(copies.size(), qsizetype(std::size(damages)));
}

TEST_F(ModelTest, ALibraryFolderThatCannotBeOpenedIsAlertedAndNothingStarts) {
    const Trash trash = Trash::inFolder(rig.trashDirectory());
    struct Library {
        const char* name;
        QString folder;
        // Why the library itself refuses the folder.
        std::function<QString()> reason;
    };
    // The reasons are functions because the store has to be opened while the file stands in place
    // of the folder; asked here, with the folders intact, there would be no error to read.
    const Library libraries[] = {
        {"clips", rig.clipDirectory(),
         [&] { return ClipStore::open(rig.clipDirectory(), trash).error().description; }},
        {"backgrounds", rig.backgroundDirectory(), [&] {
             return BackgroundStore::open(rig.backgroundDirectory(), trash, rig.workDirectory())
                 .error()
                 .description;
         }}};
    for (const Library& library : libraries) {
        SCOPED_TRACE(library.name);
        // A file where the library's folder should be.
        ASSERT_TRUE(QDir(library.folder).removeRecursively());
        ASSERT_NO_FATAL_FAILURE(writeFile(library.folder, "not a folder"));
        // Lets the count of one further down stand for this round alone.
        rig.desktop->alerts.clear();
        rig.start();
        EXPECT_FALSE(rig.started());
        ASSERT_TRUE(rig.failure);
        EXPECT_EQ(rig.failure->message, QString::fromUtf8("A klipkönyvtár nem nyitható meg"));
        EXPECT_TRUE(rig.failure->details.startsWith(library.folder + "\n\n"))
            << rig.failure->details.toStdString();
        // The details are the folder, an empty line and the very reason the store gives when
        // opened directly.
        EXPECT_EQ(rig.failure->details, library.folder + "\n\n" + library.reason());
        ASSERT_EQ(rig.desktop->alerts.size(), 1u);
        EXPECT_EQ(rig.desktop->alerts[0].first, rig.failure->message);
        EXPECT_EQ(rig.desktop->alerts[0].second, rig.failure->details);
        // Puts the folder back, so that the next round fails on its own library and not on this
        // one.
        ASSERT_TRUE(QFile::remove(library.folder));
        ASSERT_TRUE(QDir().mkpath(library.folder));
    }
    EXPECT_EQ(rig.sent.frames.load(), 0);
}

TEST_F(ModelTest, AStoredBackgroundThatIsAPipeIsPassedOverForBlur) {
    // Has the name of a picture and is the stored choice, yet it must be neither listed nor opened
    // in a way that waits for a writer.
    const QString pipe = QDir(rig.backgroundDirectory()).filePath("1234.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    rig.settings->values[Key::background] = QString("1234.jpg");
    startWithCamera();
    EXPECT_TRUE(model().backgrounds()->backgrounds().isEmpty());
    EXPECT_EQ(model().backgrounds()->backgroundID(), "blur");
}

}  // namespace
}  // namespace tavorix::testing
