/*
 * Checks the commands that add, choose, frame and delete backgrounds, through the model and
 * against the files and settings they leave. The rig stands in for the desktop, handing out files
 * queued in advance, and can hold back the opening of videos so that a test decides when and in
 * what order they finish. Work that ends later has to be waited for with waitFor or settle before
 * its result is checked. The last test follows a background into a looped clip that was recorded
 * over it.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>

#include "ModelFixture.h"
#include "fakes/NumberedMovie.h"
#include "support/ScopedVariable.h"

namespace tavorix::testing {
namespace {

// A small yellow picture at `path`, for the desktop to hand out when asked for a file.
bool writePicture(const QString& path) {
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    // The format follows from the suffix of the path, so a name ending in .png gives a real PNG
    // file.
    return picture.save(path);
}

TEST_F(ModelTest, ACancelledVideoImportAddsNothingAndTheNextOneIsAdded) {
    startWithCamera();
    const QString longer = rig.directory.filePath("long.mov");
    const QString shorter = rig.directory.filePath("short.mov");
    // 300 frames against 20: the longer import has to be still running when it is cancelled.
    ASSERT_TRUE(fakes::NumberedMovie::regular(300, 30).write(longer));
    ASSERT_TRUE(fakes::NumberedMovie::regular(20, 30).write(shorter));
    const QStringList before = model().backgrounds()->backgrounds();
    const QString shown = model().backgrounds()->backgroundID();

    model().backgrounds()->addBackgroundFile(longer);
    ASSERT_TRUE(model().backgrounds()->isAddingVideo());
    // Only asks for the stop. The import ends a little later, so the lists and the folder are
    // checked after the wait.
    model().backgrounds()->cancelAddingVideo();
    ASSERT_TRUE(rig.waitFor([&] { return !model().backgrounds()->isAddingVideo(); }));
    EXPECT_EQ(model().backgrounds()->backgrounds(), before);
    EXPECT_EQ(model().backgrounds()->backgroundID(), shown);
    EXPECT_EQ(model().error(), QString());
    // Hidden files count as well, so a partly written video would be noticed.
    EXPECT_TRUE(QDir(rig.backgroundDirectory()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    model().backgrounds()->addBackgroundFile(shorter);
    ASSERT_TRUE(rig.waitFor([&] { return !model().backgrounds()->isAddingVideo(); }));
    ASSERT_EQ(model().backgrounds()->backgrounds().size(), before.size() + 1);
    EXPECT_TRUE(model().backgrounds()->backgroundID().endsWith(".mov"));
    EXPECT_EQ(model().error(), QString());
}

TEST_F(ModelTest, OnlyTheNewestVideoBackgroundIsInstalled) {
    const QString first = rig.addVideoBackground(Qt::red);
    const QString second = rig.addVideoBackground(Qt::blue);
    // Set before the start, so that the videos chosen below stay unopened until finishBackdrop
    // lets each one go.
    rig.holdOpens = true;
    startWithCamera();
    model().backgrounds()->setBackground(first);
    // The poster shows at once.
    EXPECT_EQ(model().backgrounds()->backgroundID(), first);
    EXPECT_FALSE(model().backgrounds()->backgroundVideo());
    // Chosen while the first is still opening, which leaves two opens pending at once.
    model().backgrounds()->setBackground(second);
    ASSERT_EQ(rig.backdropOpens.size(), 2u);
    // The newer one finishes first and the outdated one after it. If the last to finish simply
    // won, the first video would end up under the second one's name.
    rig.finishBackdrop(1);
    rig.finishBackdrop(0);
    rig.settle();
    EXPECT_EQ(model().backgrounds()->backgroundID(), second);
    ASSERT_TRUE(model().backgrounds()->backgroundVideo());
    // Compares with the very video delivered for the second request, as the id alone would not
    // show which one was installed.
    EXPECT_EQ(model().backgrounds()->backgroundVideo(),
              rig.backdropOpens[1].promise->future().result().value());
    model().backgrounds()->setBackground("blur");
    rig.settle();
    EXPECT_FALSE(model().backgrounds()->backgroundVideo());
}

TEST_F(ModelTest, VideoBackgroundThatCannotPlayKeepsItsPoster) {
    const QString video = rig.addVideoBackground(Qt::red);
    rig.holdOpens = true;
    startWithCamera();
    model().backgrounds()->setBackground(video);
    // The open ends in failure. The background stays chosen with its poster, and the error text
    // tells the user why it does not move.
    rig.finishBackdrop(0, false);
    rig.settle();
    EXPECT_EQ(model().backgrounds()->backgroundID(), video);
    EXPECT_TRUE(model().error().startsWith(
        QString::fromUtf8("A videó háttér nem játszható le, az első képkockája marad: ")));
}

TEST_F(ModelTest, FramingIsStoredPerBackgroundAndTheDefaultRemovesIt) {
    const QString still = rig.addStill(Qt::gray);
    startWithCamera();
    // The start is on blur, which has nothing to frame, so this call must store nothing.
    model().backgrounds()->setFraming(Framing(2, 0.5, 0));
    EXPECT_TRUE(model().backgrounds()->framings().empty()) << "no editable background";
    model().backgrounds()->setBackground(still);
    model().backgrounds()->setFraming(Framing(2, 0.5, 0));
    EXPECT_EQ(model().backgrounds()->framing(), Framing(2, 0.5, 0));
    // Decoded from the stored bytes, so the check covers the saved form and not just the model's
    // copy.
    EXPECT_EQ(PersistedSettings::decodeFramings(stored(Key::framings).toByteArray()),
              (std::map<QString, Framing>{{still, Framing(2, 0.5, 0)}}));
    // The default framing is kept as the absence of an entry, so setting it empties the map
    // instead of adding a value.
    model().backgrounds()->setFraming(Framing());
    EXPECT_TRUE(model().backgrounds()->framings().empty());
    EXPECT_TRUE(PersistedSettings::decodeFramings(stored(Key::framings).toByteArray()).empty());
}

TEST_F(ModelTest, FramingCannotChangeDuringARecording) {
    const QString still = rig.addStill(Qt::gray);
    startWithCamera();
    model().backgrounds()->setBackground(still);
    // From here on the framing is locked, and the call is ignored without an entry being made.
    model().recording()->startRecording();
    model().backgrounds()->setFraming(Framing(2, 0, 0));
    EXPECT_TRUE(model().backgrounds()->framings().empty());
}

TEST_F(ModelTest, DeletingTheCurrentBackgroundSwitchesToBlurAndForgetsItsFraming) {
    const QString still = rig.addStill(Qt::gray);
    startWithCamera();
    model().backgrounds()->setBackground(still);
    model().backgrounds()->setFraming(Framing(1.5, 0, 0));
    ASSERT_EQ(model().backgrounds()->backgrounds().size(), 1);
    model().backgrounds()->deleteBackground(model().backgrounds()->backgrounds().front());
    EXPECT_EQ(model().backgrounds()->backgroundID(), "blur");
    EXPECT_TRUE(model().backgrounds()->backgrounds().isEmpty());
    EXPECT_TRUE(model().backgrounds()->framings().empty());
    // Deleting moves the file to the trash folder under its own name, so it can still be recovered
    // there.
    EXPECT_TRUE(QFileInfo::exists(QDir(rig.trashDirectory()).filePath("files/" + still)));
}

TEST_F(ModelTest, DeletingAPathOutsideTheLibraryIsRefusedAndChangesNothing) {
    const QString still = rig.addStill(Qt::gray);
    startWithCamera();
    model().backgrounds()->setBackground(still);
    model().backgrounds()->setFraming(Framing(1.5, 0, 0));
    // Someone's file of the same name elsewhere.
    ASSERT_TRUE(QDir().mkpath(rig.directory.filePath("elsewhere")));
    // Has the same file name as the current background, so a comparison by name alone would take
    // it for the library's own and drop the selection and framing along with it.
    const QString outside = rig.directory.filePath("elsewhere/" + still);
    ASSERT_TRUE(QFile::copy(model().backgrounds()->backgrounds().front(), outside));

    model().backgrounds()->deleteBackground(outside);
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(model().error(), "Nem sikerült a Kukába helyezni a fájlt: " + still +
                                   " (ez nem a háttérkönyvtár saját fájlja).");
    EXPECT_EQ(model().backgrounds()->backgroundID(), still);
    // The refusal must leave both sides as they were: the outside file, and the library with its
    // selection and its one framing.
    EXPECT_EQ(model().backgrounds()->backgrounds().size(), 1);
    EXPECT_EQ(model().backgrounds()->framings().size(), 1u);
}

TEST_F(ModelTest, AddingAnImageMakesItTheBackground) {
    const QString picked = rig.directory.filePath("kép.png");
    ASSERT_TRUE(writePicture(picked));
    // Queued as the answer to the next file request; addBackground then runs as if the user had
    // picked it.
    rig.desktop->files.push_back(picked);
    startWithCamera();
    model().backgrounds()->addBackground();
    ASSERT_EQ(rig.desktop->fileRequests.size(), 1u);
    EXPECT_EQ(
        rig.desktop->fileRequests[0].message,
        QString::fromUtf8("Válassz képet vagy videót (a videóból legfeljebb 3 perc kerül be)"));
    EXPECT_EQ(rig.desktop->fileRequests[0].button, QString::fromUtf8("Hozzáadás"));
    ASSERT_EQ(model().backgrounds()->backgrounds().size(), 1);
    // The id of a background is its file name in the library, which need not be the name of the
    // picked file.
    EXPECT_EQ(model().backgrounds()->backgroundID(),
              QFileInfo(model().backgrounds()->backgrounds().front()).fileName());
}

TEST_F(ModelTest, TheFileRequestStartsInPicturesThenInTheLastFolderUsed) {
    // The user's folders are those of a home of this test's own.
    const ScopedVariable home("HOME", rig.directory.path().toUtf8());
    const ScopedVariable config("XDG_CONFIG_HOME", rig.directory.filePath("config").toUtf8());
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    const QString elsewhere = rig.directory.filePath("máshol");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString picked = elsewhere + "/kép.png";
    ASSERT_TRUE(writePicture(picked));
    // One file for two requests: the first is answered, and the second finds nothing queued and
    // counts as cancelled. The folder it was opened in is recorded all the same.
    rig.desktop->files.push_back(picked);
    startWithCamera();
    model().backgrounds()->addBackground();
    model().backgrounds()->addBackground();
    ASSERT_EQ(rig.desktop->fileRequests.size(), 2u);
    EXPECT_EQ(rig.desktop->fileRequests[0].folder, pictures);
    EXPECT_EQ(rig.desktop->fileRequests[1].folder, elsewhere);
    // The folder is kept with the settings; a folder that has gone is not offered.
    rig.stop();
    ASSERT_TRUE(QDir(elsewhere).removeRecursively());
    startWithCamera();
    model().backgrounds()->addBackground();
    // The rig's desktop keeps its list through the restart, so the new request is the third. The
    // remembered folder is gone by then, and the request falls back to the pictures.
    ASSERT_EQ(rig.desktop->fileRequests.size(), 3u);
    EXPECT_EQ(rig.desktop->fileRequests[2].folder, pictures);
}

TEST_F(ModelTest, AddingSomethingThatIsNotAnImageIsReported) {
    // Named like a picture but filled with text, so the refusal has to come from the content and
    // not from the suffix.
    const QString picked = rig.directory.filePath("nem-kép.png");
    QFile file(picked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("szöveg");
    // Closed before the import, so that the text is really in the file when it is read.
    file.close();
    rig.desktop->files.push_back(picked);
    startWithCamera();
    model().backgrounds()->addBackground();
    EXPECT_TRUE(model().backgrounds()->backgrounds().isEmpty());
    EXPECT_TRUE(model().error().startsWith(QString::fromUtf8("A kép nem használható: ")));
    // A cancelled request changes nothing.
    model().setError({});
    // No file is queued any more, so this request is cancelled. The error was emptied just before,
    // so a new one would show.
    model().backgrounds()->addBackground();
    EXPECT_TRUE(model().error().isEmpty());
}

TEST_F(ModelTest, LoopedClipRecordedOverAStillEditsThatStillAndDiffersOnceReframed) {
    const QString still = rig.addStill(Qt::darkCyan);
    ClipStore::Recording recording;
    // Records the clip as made over the still with no blur and the default framing. clipDiffers
    // compares this with the present settings.
    recording.hasBackground = true;
    recording.backgroundImage = still;
    recording.backgroundBlur = 0;
    rig.addClip("háttérrel", recording);
    startWithCamera();
    ASSERT_EQ(model().loop()->mode(), SourceMode::loop);
    EXPECT_EQ(model().loop()->clipImageID(), still);
    // No background was chosen, yet this still can be edited, because the looped clip was recorded
    // over it. The framing set below therefore goes to the still.
    EXPECT_EQ(model().backgrounds()->editableBackground(), still);
    EXPECT_FALSE(model().loop()->clipDiffers());
    model().backgrounds()->setFraming(Framing(2, 0.3, 0));
    EXPECT_TRUE(model().loop()->clipDiffers());
    // Back to the recorded framing, so that blur is the one thing left to differ: 0.004 against
    // the recorded 0 is let pass, while 0.2 is not.
    model().backgrounds()->setFraming(Framing());
    model().settings()->setImageBlur(0.004);
    EXPECT_FALSE(model().loop()->clipDiffers()) << "within the blur tolerance";
    model().settings()->setImageBlur(0.2);
    EXPECT_TRUE(model().loop()->clipDiffers());
    // Deleting that still makes the clip look for its background again, and find none.
    model().backgrounds()->deleteBackground(model().backgrounds()->backgrounds().front());
    // The new search for the clip's background ends later, so its result is checked after
    // settling. With no still left there is nothing to compare, and the clip no longer counts as
    // different despite the blur of 0.2.
    rig.settle();
    EXPECT_TRUE(model().loop()->clipImageID().isEmpty());
    EXPECT_FALSE(model().loop()->clipDiffers());
}

}  // namespace
}  // namespace tavorix::testing
