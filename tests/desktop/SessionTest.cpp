#include <QElapsedTimer>

#include "DesktopTest.h"

namespace tavorix::testing {

namespace {

using SessionTest = DesktopTest;

// The session ends (SIGTERM, as at logout) six seconds into a recording: the clip is stored
// before the program ends, with status 0.
TEST_F(SessionTest, TheSessionsEndDuringARecordingKeepsTheClip) {
    startDesktop();
    const int clips = session->clipCount();
    const QRect record = recordButton();
    session->click(session->windowRect().topLeft() + record.center());
    // Five seconds recorded once "Mentés" can save; one more on the badge's clock.
    ASSERT_TRUE(waitUntil([&] { return saveEnabled(); }, 40000));
    QElapsedTimer recorded;
    recorded.start();
    ASSERT_TRUE(waitUntil([&] { return recorded.elapsed() >= 1000 && saveEnabled(); }));
    session->program().terminate();
    ASSERT_TRUE(waitUntil([&] { return !session->programRunning(); }, 40000))
        << "the program did not end on SIGTERM";
    EXPECT_EQ(session->program().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(session->program().exitCode(), 0);
    EXPECT_EQ(session->clipCount(), clips + 1) << session->programLog().toStdString();
}

}  // namespace

}  // namespace tavorix::testing
