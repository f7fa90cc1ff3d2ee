// Recordings that could not be finished or stored: a run killed from outside while it records,
// a write that fails, a library the take cannot be moved into. What was recorded stays, is
// said to be where it is, and joins the library at the next start.
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "ModelFixture.h"
#include "library/ClipName.h"
#include "library/ClipStore.h"
#include "support/TestFiles.h"

namespace tavorix::testing {
namespace {

using fakes::ModelRig;

// The files in the work folder besides its lock.
QStringList workFiles(const ModelRig& rig) {
    QStringList files =
        QDir(rig.workDirectory()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    files.removeAll(".lock");
    return files;
}

// The killed run is the tool's, in a build that has it.
#ifdef TAVORIX_TOOL
// Runs the tool's model on `data`, records, and kills it with SIGKILL once it has printed that
// `seconds` were recorded: the script comes through a pipe that stays open, so the run is still
// recording when it is killed.
void recordAndKill(const QString& data, double seconds) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(TAVORIX_TOOL), {"model", "--script", "/dev/stdin", "--data", data});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(QString("set seconds 60\nstartRecording\nwait 3\nwait %1\n").arg(seconds).toUtf8());
    const QByteArray mark = QString("\nelapsed=%1\n").arg(seconds).toUtf8();
    QByteArray printed;
    while (!printed.contains(mark)) {
        ASSERT_TRUE(tool.waitForReadyRead(60'000)) << printed.toStdString();
        printed += tool.readAllStandardOutput();
    }
    ::kill(pid_t(tool.processId()), SIGKILL);
    ASSERT_TRUE(tool.waitForFinished());
    EXPECT_EQ(tool.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(printed.contains("phase=saving")) << printed.toStdString();
}

TEST(KilledRunTest, ARecordingKilledFromOutsideIsAClipAtTheNextStartWhenItHoldsFiveSeconds) {
    const struct {
        double killedAt;
        bool becomesClip;
    } cases[] = {{6, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.killedAt);
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        recordAndKill(data.path(), c.killedAt);

        ModelRig rig(data.path());
        // What the killed run left: its recording, private to this user.
        const QStringList left = workFiles(rig);
        ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
        EXPECT_TRUE(left[0].startsWith("Tavorix-")) << left[0].toStdString();
        EXPECT_EQ(modeOf(QDir(rig.workDirectory()).filePath(left[0])), 0600);
        EXPECT_EQ(modeOf(rig.workDirectory()), 0700);
        const QDateTime killed = QDateTime::currentDateTime();

        rig.plug("/dev/video0", "Front");
        rig.start();
        EXPECT_EQ(workFiles(rig), QStringList());
        EXPECT_EQ(rig.model().error(), QString());
        if (!c.becomesClip) {
            EXPECT_TRUE(rig.model().clips()->clips().empty());
            continue;
        }
        ASSERT_EQ(rig.model().clips()->clips().size(), 1u);
        const Clip clip = rig.model().clips()->clips().front();
        // Playable to within a second of the kill.
        EXPECT_GE(clip.duration, c.killedAt - 1);
        EXPECT_LE(clip.duration, c.killedAt + 0.1);
        // Named after the moment it was started, which was a few seconds ago at most.
        const QString name = clip.name;
        EXPECT_TRUE(name == ClipName::forRecording(killed) ||
                    name == ClipName::forRecording(killed.addSecs(-60)))
            << name.toStdString();
        const QString thumbnail = rig.model().store().thumbnailPath(clip);
        EXPECT_TRUE(rig.waitFor([&] { return QFileInfo::exists(thumbnail); }));
        EXPECT_EQ(modeOf(rig.model().store().videoPath(clip)), 0600);
    }
}

#endif

TEST_F(ModelTest, AWriteThatFailsStopsTheRecordingAtOnceAndKeepsWhatWasWritten) {
    // The camera gives a frame every quarter second: frame 24 is at 6 s.
    rig.writer->failAppendAt = 24;
    startWithCamera();
    model().settings()->setSeconds(60);
    recordFor(5);
    const QStringList recording = workFiles(rig);
    ASSERT_EQ(recording.size(), 1);
    for (int i = 0; i < 8 && model().recording()->phase() == Phase::recording(); ++i)
        rig.advance(ModelRig::step_s);
    // Stopped well before the 60 s it was asked for.
    EXPECT_EQ(model().recording()->phase(), Phase::idle());
    EXPECT_LT(model().recording()->elapsed(), 7);
    const QString kept = QDir(rig.workDirectory()).filePath(recording[0]);
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(model().error(),
              QString::fromUtf8("Nem sikerült a felvétel mentése: betelt a lemez A felvétel "
                                "megmaradt itt: %1 – ha lesz elég hely, a program következő "
                                "indításakor a klipek közé kerül.")
                  .arg(kept));
    EXPECT_TRUE(model().clips()->clips().empty());
}

TEST(TakeMoveTest, ATakeTheLibraryCannotTakeInStaysWhereItIsAndJoinsAtTheNextStart) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ModelRig rig(data.path());
    rig.plug("/dev/video0", "Front");
    rig.start();
    AppModel& model = rig.model();
    model.settings()->setSeconds(60);
    model.recording()->startRecording();
    rig.advance(3);
    for (int i = 0; i < 40 && model.recording()->elapsed() < 6; ++i)
        rig.advance(ModelRig::step_s);
    const QStringList recording = workFiles(rig);
    ASSERT_EQ(recording.size(), 1);
    const QString take = QDir(rig.workDirectory()).filePath(recording[0]);
    EXPECT_EQ(modeOf(take), 0600);

    // The library's folder is gone when the take is to be moved in.
    ASSERT_TRUE(QDir(rig.clipDirectory()).removeRecursively());
    model.recording()->finishRecording();
    ASSERT_TRUE(rig.waitFor([&] { return model.recording()->phase() == Phase::idle(); }));
    EXPECT_TRUE(QFileInfo::exists(take));
    EXPECT_TRUE(model.error().contains(QString::fromUtf8("A felvétel megmaradt itt: ") + take))
        << model.error().toStdString();
    EXPECT_TRUE(model.clips()->clips().empty());

    rig.stop();
    ASSERT_TRUE(QDir().mkpath(rig.clipDirectory()));
    rig.start();
    ASSERT_EQ(rig.model().clips()->clips().size(), 1u);
    EXPECT_NEAR(rig.model().clips()->clips().front().duration, 6, 0.3);
    EXPECT_FALSE(QFileInfo::exists(take));
    EXPECT_EQ(workFiles(rig), QStringList());
}

}  // namespace
}  // namespace tavorix::testing
