/*
 * Checks what shouldQuit() answers in each phase of a recording and what happens afterwards. The
 * answer is now, cancel or later; after later, the quitAllowed signal tells that the quit may go
 * ahead, and the fixture counts it. Only a running recording leads to a question, which the fake
 * desktop answers from a queue filled beforehand. Tests then wait for the idle phase and compare
 * the clips kept and the signals counted.
 */
#include <QDir>

#include "ModelFixture.h"
#include "fakes/NumberedMovie.h"

namespace tavorix::testing {
namespace {

using QuitAnswer = RecordingModel::QuitAnswer;

// The button labels as the user sees them; the question cases compare them word for word and in
// order.
const QString save = QString::fromUtf8("Mentés és kilépés");
const QString cancel = QString::fromUtf8("Mégse");
const QString discard = QString::fromUtf8("Elvetés és kilépés");

class QuitTest : public ModelTest {
protected:
    void SetUp() override {
        startWithCamera();
        // Connected after the start, as the recording model is reached through the running model.
        QObject::connect(model().recording(), &RecordingModel::quitAllowed,
                         [this] { ++quitsAllowed; });
    }
    int quitsAllowed = 0;
};

TEST_F(QuitTest, IdleQuitsNowWithoutAsking) {
    EXPECT_EQ(model().recording()->shouldQuit(), QuitAnswer::now);
    EXPECT_TRUE(rig.desktop->questions.empty());
}

TEST_F(QuitTest, AVideoImportIsCancelledAndQuitsNow) {
    const QString source = rig.directory.filePath("long.mov");
    ASSERT_TRUE(fakes::NumberedMovie::regular(300, 30).write(source));
    model().backgrounds()->addBackgroundFile(source);
    // The import must still be running here, or the test would show no more than the idle case.
    ASSERT_TRUE(model().backgrounds()->isAddingVideo());
    EXPECT_EQ(model().recording()->shouldQuit(), QuitAnswer::now);
    EXPECT_TRUE(rig.desktop->questions.empty());
    // The import stops at its next frame and leaves nothing behind.
    ASSERT_TRUE(rig.waitFor([&] { return !model().backgrounds()->isAddingVideo(); }));
    EXPECT_TRUE(QDir(rig.backgroundDirectory()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(model().error(), QString());
}

TEST_F(QuitTest, CountdownIsDiscardedAndQuitsNow) {
    model().recording()->startRecording();
    rig.advance(1);
    EXPECT_EQ(model().recording()->shouldQuit(), QuitAnswer::now);
    EXPECT_EQ(model().recording()->phase(), Phase::idle());
    EXPECT_TRUE(rig.desktop->questions.empty());
    // One second of the countdown had passed, so three more go beyond its end: a countdown still
    // alive would have made a recorder by now.
    rig.advance(3);
    EXPECT_TRUE(rig.writer->made.empty()) << "no recorder after a discarded countdown";
}

TEST_F(QuitTest, SavingWaitsForTheSave) {
    recordFor(6);
    model().recording()->finishRecording();
    ASSERT_EQ(model().recording()->phase(), Phase::saving());
    // Asked in the middle of a save, the model puts the quit off; the signal must then come
    // exactly once, when the save is done.
    EXPECT_EQ(model().recording()->shouldQuit(), QuitAnswer::later);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(quitsAllowed, 1);
    EXPECT_EQ(model().clips()->clips().size(), 1u);
}

TEST_F(QuitTest, SaveThatFailsStillLetsThePendingQuitGoAhead) {
    // Makes the writer fail when the movie is finished, after the frames were recorded normally.
    rig.writer->finishError = MovieError{MovieError::Kind::system, "betelt a lemez"};
    recordFor(6);
    model().recording()->finishRecording();
    EXPECT_EQ(model().recording()->shouldQuit(), QuitAnswer::later);
    ASSERT_TRUE(waitUntilIdle());
    // The failed save still releases the quit; otherwise the program would wait for good.
    EXPECT_EQ(quitsAllowed, 1);
    EXPECT_TRUE(model().clips()->clips().empty());
    EXPECT_TRUE(model().error().startsWith(QString::fromUtf8("Nem sikerült a felvétel mentése: ")));
}

// What each answer to the question does, by the recorded length when asking.
struct QuestionCase {
    const char* name;
    double elapsed;
    std::optional<int> chosen;  // the button's index, none: the question was dismissed
    QStringList buttons;
    QuitAnswer answer;
    std::size_t clipsKept;
};

class QuitQuestionTest : public QuitTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(QuitQuestionTest, OffersButtonsByLengthAndFollowsTheAnswer) {
    const QuestionCase c = GetParam();
    recordFor(c.elapsed);
    // Queued first, because the question is asked and answered within shouldQuit().
    rig.desktop->answers.push_back(c.chosen);
    EXPECT_EQ(model().recording()->shouldQuit(), c.answer);
    ASSERT_EQ(rig.desktop->questions.size(), 1u);
    EXPECT_EQ(rig.desktop->questions[0].message, QString::fromUtf8("Felvétel folyamatban"));
    EXPECT_EQ(rig.desktop->questions[0].details,
              QString::fromUtf8("Mi legyen a felvétellel kilépés előtt?"));
    EXPECT_EQ(rig.desktop->questions[0].buttons, c.buttons);
    // A cancelled quit leaves the recording running, so it is discarded here; without that,
    // waitUntilIdle() would not see the idle phase.
    if (c.answer == QuitAnswer::cancel) {
        EXPECT_EQ(model().recording()->phase(), Phase::recording());
        model().recording()->discardRecording();
    }
    ASSERT_TRUE(waitUntilIdle());
    rig.advance(0.3);
    EXPECT_EQ(model().clips()->clips().size(), c.clipsKept);
    // The signal belongs to later alone: with now the caller can quit at once, and with cancel it
    // must not quit.
    EXPECT_EQ(quitsAllowed, c.answer == QuitAnswer::later ? 1 : 0);
}

// At 3 seconds saving is not offered, at 6 it is. The chosen index counts within the case's own
// buttons, so 0 discards in the short cases and saves in the long ones. Dismissing the question
// counts as cancelling.
INSTANTIATE_TEST_SUITE_P(
    Table, QuitQuestionTest,
    ::testing::Values(
        QuestionCase{"ShortDiscards", 3, 0, {discard, cancel}, QuitAnswer::now, 0},
        QuestionCase{"ShortCancels", 3, 1, {discard, cancel}, QuitAnswer::cancel, 0},
        QuestionCase{"ShortDismissed", 3, std::nullopt, {discard, cancel}, QuitAnswer::cancel, 0},
        QuestionCase{"LongSavesThenQuits", 6, 0, {save, cancel, discard}, QuitAnswer::later, 1},
        QuestionCase{"LongCancels", 6, 1, {save, cancel, discard}, QuitAnswer::cancel, 0},
        QuestionCase{"LongDiscards", 6, 2, {save, cancel, discard}, QuitAnswer::now, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavorix::testing
