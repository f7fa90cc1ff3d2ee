// The private work folder: how it is made, who may clear it, and what the recordings a killed
// run left there become.
#include "library/WorkFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "fakes/NumberedMovie.h"
#include "library/ClipName.h"
#include "library/ClipStore.h"
#include "library/RecordingRecovery.h"
#include "playback/FFmpegMovie.h"
#include "playback/FFmpegMovieWriter.h"
#include "playback/LoopPlayer.h"
#include "support/TestFiles.h"

namespace tavorix {
namespace {

using testing::modeOf;

// Gives each test a temporary root of its own, removed with the fixture, so work folders and locks
// of different tests do not meet.
class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }
    QString path(const QString& name) const { return root_.filePath(name); }
    QStringList filesIn(const QString& folder) const {
        QStringList files =
            QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        // The lock file belongs to the open work folder and is expected to be there, so it is left
        // out. Hidden and system entries are listed because a leftover such as ".plain-" would
        // otherwise go unseen.
        files.removeAll(".lock");
        return files;
    }

    QTemporaryDir root_;
};

TEST_F(WorkFolderTest, IsMadePrivateAndRefusesALinkInItsPlace) {
    const struct {
        const char* name;
        std::function<void(const QString&)> before;
        bool opens;
    } cases[] = {
        {"missing, with its parents", [](const QString&) {}, true},
        {"there, open to all",
         [](const QString& at) {
             QDir().mkpath(at);
             ::chmod(QFile::encodeName(at).constData(), 0755);
         },
         true},
        {"a link to another folder",
         [this](const QString& at) {
             QDir().mkpath(path("elsewhere"));
             // Makes the parent but not Work itself, since a link cannot be created where
             // something already stands.
             QDir().mkpath(QFileInfo(at).absolutePath());
             QFile::link(path("elsewhere"), at);
         },
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh path whose parents do not exist yet, such as case0/a/Work, so
        // opening has to make them unless `before` already did.
        const QString at = path(QString("case%1/a/Work").arg(n++));
        c.before(at);
        // Read after `before`, which may just have made the folder. In the first two cases there
        // is no such folder, and the check below then only needs modeOf to answer the same both
        // times.
        const int elsewhere = modeOf(path("elsewhere"));
        auto folder = WorkFolder::open(at);
        ASSERT_EQ(bool(folder), c.opens);
        if (c.opens) {
            EXPECT_EQ(modeOf(at), 0700);
            EXPECT_TRUE(folder.value()->isOwned());
        }
        // A folder reached through a link is never changed.
        EXPECT_EQ(modeOf(path("elsewhere")), elsewhere);
    }
}

TEST_F(WorkFolderTest, ARunThatDoesNotHoldTheLockLeavesTheFilesAlone) {
    QString recording;
    {
        // Both folders live in this block, so the lock is released at its end and the third open
        // below can get it.
        auto first = WorkFolder::open(path("Work"));
        ASSERT_TRUE(first);
        recording = first.value()->newFile(WorkFolder::recordingPrefix, ".mov");
        ASSERT_TRUE(fakes::NumberedMovie::regular(30).write(recording));
        // Opening succeeds even though the lock is held elsewhere; the difference shows in
        // isOwned, in an empty list of recordings and in a clear that removes nothing.
        auto second = WorkFolder::open(path("Work"));
        ASSERT_TRUE(second);
        EXPECT_FALSE(second.value()->isOwned());
        EXPECT_EQ(second.value()->recordings(), QStringList());
        second.value()->clear({});
        EXPECT_TRUE(QFileInfo::exists(recording));
    }
    // Once the run holding it has gone, the next one owns the folder.
    auto third = WorkFolder::open(path("Work"));
    ASSERT_TRUE(third);
    EXPECT_TRUE(third.value()->isOwned());
    // The file survived the second run's clear and is now listed, since this run owns the folder.
    EXPECT_EQ(third.value()->recordings(), QStringList{recording});
}

// A recording as a killed recorder leaves it: numbered frames at 30 fps written in fragments,
// the writer gone without finishing. With `finished`, the plain movie a finish makes.
void writeRecording(const QString& file, int frames, bool finished) {
    MovieWriter::Settings settings;
    settings.width = 320;
    settings.height = 180;
    settings.averageBitRate = 2'000'000;
    // One unit is one frame here, so frame i is stamped simply i out of 30 and 180 frames last 6
    // s.
    settings.sessionStart = MediaTime::make(0, 30);
    settings.layout = MovieWriter::Settings::Layout::fragmented;
    settings.creation = MovieOutputFile::Creation::exclusive;
    // The writer is local: without `finished` it is destroyed on return with no finish call, which
    // leaves the file as the fragments written so far. A failed ASSERT ends only this function, so
    // the caller carries on with whatever file there is.
    auto writer = FFmpegMovieWriter::create(file, settings);
    ASSERT_TRUE(writer);
    for (int i = 0; i < frames; ++i)
        ASSERT_TRUE((*writer)->append(fakes::numberedFrame(320, 180, i), MediaTime::make(i, 30)));
    if (finished) {
        ASSERT_TRUE((*writer)->finish(MediaTime::make(frames, 30)));
    }
}

// Every case plays two runs over the same Work folder. The first leaves files and lets go of the
// folder; the second opens it, recovers what it can into a clip store and must end with an empty
// folder, whether or not a clip came out of it.
TEST_F(WorkFolderTest, WhatAKilledRunLeftBecomesClipsOrGoes) {
    using Leave = std::function<void(const WorkFolder&)>;
    const auto recording = [](int frames, bool finished) -> Leave {
        // Captures by value, because the returned function runs long after the parameters of the
        // outer one are gone.
        return [=](const WorkFolder& work) {
            writeRecording(work.newFile(WorkFolder::recordingPrefix, ".mov"), frames, finished);
        };
    };
    const auto partial = [](std::vector<const char*> prefixes) -> Leave {
        return [=](const WorkFolder& work) {
            for (const char* prefix : prefixes)
                testing::writeFile(work.newFile(prefix, ".mov"), "partial");
        };
    };
    // The 180 frames cut short last 6 s, and 5.4 s allows for up to 18 frames lost at the end. The
    // finished 210 frames must keep their full 7 s. The 90 frames, 3 s, are expected to give no
    // clip, and their file goes as the unreadable ones do, without a failure being reported.
    const struct {
        const char* name;
        Leave leave;
        std::optional<double> clipSeconds;  // at least, when it becomes a clip
    } cases[] = {
        {"killed after 6 s", recording(180, false), 5.4},
        {"killed after 3 s", recording(90, false), std::nullopt},
        {"finished but never moved", recording(210, true), 7.0},
        {"not a movie", partial({WorkFolder::recordingPrefix}), std::nullopt},
        {"an import and a rewrite cut short", partial({"hatter-", ".plain-"}), std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = path(QString("case%1").arg(n++));
        auto store = ClipStore::open(QDir(base).filePath("Clips"));
        ASSERT_TRUE(store);
        {
            // Must be closed before the folder is opened again: while it is held, the next run
            // would not own the folder and would see no recordings to recover.
            auto killed = WorkFolder::open(QDir(base).filePath("Work"));
            ASSERT_TRUE(killed);
            c.leave(**killed);
        }
        const QDateTime started = QDateTime::currentDateTime();
        auto work = WorkFolder::open(QDir(base).filePath("Work"));
        ASSERT_TRUE(work);
        const RecoveredRecordings recovered = recoverRecordings(**work, **store);
        // `kept` and `failure` stay empty even for files that are not movies; such leftovers are
        // dropped quietly.
        EXPECT_EQ(recovered.kept, QStringList());
        EXPECT_FALSE(recovered.failure);
        EXPECT_EQ(filesIn(QDir(base).filePath("Work")), QStringList());
        const auto& clips = store.value()->clips();
        ASSERT_EQ(clips.size(), c.clipSeconds ? 1u : 0u);
        // What recovery reports has to match what the store now holds, which for the cases without
        // a clip means that both are empty.
        ASSERT_EQ(recovered.clips, clips);
        if (!c.clipSeconds)
            continue;
        EXPECT_GE(clips[0].duration, *c.clipSeconds);
        // The file was written before `started` was read, and the clock may have passed into the
        // next minute in between, so the name for a minute earlier is accepted too.
        EXPECT_TRUE(clips[0].name == ClipName::forRecording(started) ||
                    clips[0].name == ClipName::forRecording(started.addSecs(-60)));
        EXPECT_EQ(clips[0].hasBackground, std::optional(false));
        // The clip is a plain movie whose frames are the recording's, in order.
        auto movie = FFmpegMovie::open(store.value()->videoPath(clips[0]));
        ASSERT_TRUE(movie);
        // Three measures of the length have to agree within a millisecond: the track's own, the
        // one stored with the clip, and the number of frames read divided by 30.
        EXPECT_NEAR(movie.value()->track().duration, clips[0].duration, 1e-3);
        auto reader = *movie.value()->makeReader();
        // Counts up with the frames, so a lost, repeated or misplaced one shows as a wrong number.
        // At the end it holds the frame count: 210 frames give 7.0 s.
        int expected = 0;
        while (auto frame = reader->next())
            EXPECT_EQ(fakes::readNumber(frame->pixels), expected++);
        EXPECT_NEAR(expected / 30.0, clips[0].duration, 1e-3);
        // The last callback runs its work at once on the calling thread, so no other thread has to
        // be waited for on its account before the player is questioned.
        auto player = LoopPlayer::open(
            store.value()->videoPath(clips[0]), 0.5, [] { return 0.0; },
            [](std::function<void()> work) { work(); });
        ASSERT_TRUE(player);
        EXPECT_NEAR(player.value()->duration(), clips[0].duration, 1e-3);
        EXPECT_TRUE(player.value()->image(1.0));
    }
}

}  // namespace
}  // namespace tavorix
