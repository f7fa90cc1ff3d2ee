/*
 * Exercises LoopPlayer, which plays a movie in overlapping passes and dissolves each into the
 * next. A test asks for the picture at a time of its choosing and reads the frame's number, so the
 * expected frame follows from the time, the pass's start and the frame rate. Real movies, made
 * once for the suite, cover timing and rendering; fake movies count readers and reads and fail on
 * demand. Loading work goes through a function given at opening: it is either run at once, or held
 * back and run by the test to show what a request does without it.
 */
#include "playback/LoopPlayer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <future>

#include "fakes/FakeMovie.h"
#include "fakes/NumberedMovie.h"
#include "imaging/exec/RenderContext.h"
#include "support/LogLines.h"

namespace tavorix {
namespace {

using fakes::FakeMovie;
using fakes::NumberedMovie;
using fakes::readNumber;
using testing::LogLines;

// A source that stands still. It gives the player its time at opening; after that the tests pass
// each time to the request themselves.
MediaClock::Source clockAt(double seconds) {
    return [seconds] { return seconds; };
}

// Runs the player's loading work at once, inside the request that hands it over, so that the
// tests see a pass as soon as it is asked for.
void loadAtOnce(std::function<void()> work) {
    work();
}

// Movies shared by the tests, made once.
class LoopPlayerTest : public ::testing::Test {
protected:
    // The movies are shared, so tests must leave them untouched; those that cut a file work on a
    // copy or a remuxed one in a folder of their own.
    static void SetUpTestSuite() {
        directory = new QTemporaryDir;
        ASSERT_TRUE(NumberedMovie::regular(300).write(path("ten.mov")));
        ASSERT_TRUE(NumberedMovie::regular(48).write(path("short.mov")));
        ASSERT_TRUE(NumberedMovie::regular(60, 30, 2.0).write(path("late.mov")));
        ASSERT_TRUE(NumberedMovie::regular(6).write(path("tiny.mov")));
        NumberedMovie uneven;
        uneven.times = {0, 0.01, 0.1, 0.5, 0.51, 1.2, 1.25};
        uneven.end = 1.3;
        ASSERT_TRUE(uneven.write(path("uneven.mov")));
        NumberedMovie phone = NumberedMovie::regular(30);
        phone.rotation = 90;
        ASSERT_TRUE(phone.write(path("phone.mov")));
        NumberedMovie longer = NumberedMovie::regular(6);
        // Six frames alone last 0.2 s; the later end holds the last one 10 ms longer and so lifts
        // the track above the shortest length that is accepted.
        longer.end = 0.21;
        ASSERT_TRUE(longer.write(path("tinyplus.mov")));
    }
    static void TearDownTestSuite() { delete directory; }
    static QString path(const QString& name) { return directory->filePath(name); }

    // `primeAt` is the clock time at opening, so a test whose requests start at 100 has to prime
    // at 100 too. On failure it records the error and returns null, which the caller must check.
    static std::unique_ptr<LoopPlayer> play(const QString& name, double fade, double primeAt = 0) {
        auto opened = LoopPlayer::open(path(name), fade, clockAt(primeAt), loadAtOnce);
        if (!opened) {
            ADD_FAILURE() << opened.error().description.toStdString();
            return nullptr;
        }
        return std::move(*opened);
    }
    // The caller keeps its own share of the movie, so it can read the counters and switch failures
    // on while the player is running.
    static std::unique_ptr<LoopPlayer> play(std::shared_ptr<FakeMovie> movie, double fade) {
        auto opened = LoopPlayer::open(std::move(movie), fade, clockAt(0), loadAtOnce);
        if (!opened) {
            ADD_FAILURE() << opened.error().description.toStdString();
            return nullptr;
        }
        return std::move(*opened);
    }
    // Asks at every step from `from` to `to` (both included), the last picture's number.
    static std::optional<int> walk(LoopPlayer& player, double from, double to, double step) {
        std::optional<int> number;
        // The small allowance keeps the last step when adding up `step` lands just above `to`.
        // Only the final request decides the result, and it is empty if that request gave no
        // picture.
        for (double t = from; t <= to + 1e-9; t += step) {
            auto shown = player.picture(t);
            number = shown ? readNumber(shown->frame) : std::nullopt;
        }
        return number;
    }

    static QTemporaryDir* directory;
};

// Stays null until the suite's set-up has run, so path() must not be called before that.
QTemporaryDir* LoopPlayerTest::directory = nullptr;

// A quarter of 1.6 s is 0.4 s, so 0.5 is cut down; for 10 s the limit is 2.5 s, and a negative
// fade becomes 0. The period is what remains: 10 - 2.5 = 7.5 s from one pass's start to the next.
TEST_F(LoopPlayerTest, ClampsTheFadeToAQuarterOfTheDuration) {
    const struct {
        const char* movie;
        double fade, expected, duration;
    } cases[] = {{"short.mov", 0.5, 0.4, 1.6},
                 {"short.mov", -1, 0, 1.6},
                 {"ten.mov", 0.5, 0.5, 10},
                 {"ten.mov", 0, 0, 10},
                 {"ten.mov", 7, 2.5, 10}};
    for (const auto& c : cases) {
        auto player = play(c.movie, c.fade);
        ASSERT_TRUE(player);
        EXPECT_NEAR(player->duration(), c.duration, 1e-9) << c.movie;
        EXPECT_NEAR(player->fade(), c.expected, 1e-9) << c.movie << " " << c.fade;
        EXPECT_NEAR(player->period(), c.duration - c.expected, 1e-9);
    }
}

TEST_F(LoopPlayerTest, DissolvesIntoTheNextPassAtTheSeam) {
    auto player = play("ten.mov", 0.5);
    ASSERT_TRUE(player);
    EXPECT_NEAR(player->period(), 9.5, 1e-9);
    EXPECT_EQ(walk(*player, 0, 9.5, 0.5), 285);
    // The first pass is at 9.75 s, frame 292.5 rounded down. The second started at 9.5 s and is
    // 0.25 s in, at frame 7, which is also half of the 0.5 s fade.
    const auto fading = player->picture(9.75);
    ASSERT_TRUE(fading);
    EXPECT_EQ(readNumber(fading->frame), 292);
    ASSERT_TRUE(fading->toward);
    EXPECT_EQ(readNumber(*fading->toward), 7);
    EXPECT_NEAR(fading->progress, 0.5, 1e-9);

    // The fade is over, so the second pass stands alone at 0.5 s, frame 15: it goes on from where
    // the dissolve brought it and does not start again.
    const auto after = player->picture(10.0);
    ASSERT_TRUE(after);
    EXPECT_EQ(readNumber(after->frame), 15);
    EXPECT_FALSE(after->toward);
    // The second pass runs alone until its own fade, 9.5 s after the first.
    EXPECT_EQ(walk(*player, 10.5, 18.5, 0.5), 270);
    // The third pass began at 19.0 s, two periods after the first, so the same pair of frames
    // meets again as at 9.75 s.
    const auto second = player->picture(19.25);
    ASSERT_TRUE(second && second->toward);
    EXPECT_EQ(readNumber(second->frame), 292);
    EXPECT_EQ(readNumber(*second->toward), 7);
}

TEST_F(LoopPlayerTest, CutsHardAtTheEndWithoutAFade) {
    auto player = play("ten.mov", 0);
    ASSERT_TRUE(player);
    EXPECT_EQ(walk(*player, 0, 9.5, 0.5), 285);
    const auto before = player->picture(9.99);
    ASSERT_TRUE(before);
    EXPECT_EQ(readNumber(before->frame), 299);
    EXPECT_FALSE(before->toward);
    // With no fade the period equals the duration, so the next pass starts at 10.0 s sharp and
    // there is nothing to mix.
    EXPECT_EQ(readNumber(player->picture(10.0)->frame), 0);
    EXPECT_EQ(readNumber(player->picture(10.5)->frame), 15);
}

TEST_F(LoopPlayerTest, RequestsThirtyThreeMillisecondsApartAdvanceByThatMuch) {
    auto player = play("ten.mov", 0.5);
    ASSERT_TRUE(player);
    for (int k = 0; k <= 90; ++k) {
        const double t = k * 0.033;
        const auto shown = player->picture(t);
        ASSERT_TRUE(shown);
        // A frame counts as due up to 2 ms early. At 0.033 s frame 1, due at 0.0333 s, is already
        // shown: 0.035 x 30 is 1.05. Without the allowance such requests would lag a frame behind.
        EXPECT_EQ(readNumber(shown->frame), int(std::floor((t + 0.002) * 30))) << "at " << t;
    }
}

TEST_F(LoopPlayerTest, PausesWhileNobodyAsksAndWhenTheClockGoesBack) {
    auto player = play("ten.mov", 0.5, 100);
    ASSERT_TRUE(player);
    double now = 100;
    for (; now < 102; now += 0.033)
        player->picture(now);
    const auto before = player->picture(now);
    ASSERT_TRUE(before);
    const int shown = *readNumber(before->frame);

    now += 5;  // the clip was off screen
    const auto resumed = player->picture(now);
    ASSERT_TRUE(resumed);
    // The 5 s gap adds nothing to the player's time, so the picture is the one shown before.
    EXPECT_TRUE(resumed->frame.isSameAs(before->frame));
    now += 0.033;
    EXPECT_EQ(readNumber(player->picture(now)->frame), shown + 1);

    now -= 3;  // a clock going back
    const auto back = player->picture(now);
    // A step backwards is treated like a pause: the picture stays, and time counts on from the new
    // clock value. The request 67 ms later is therefore two frames further, not three seconds
    // behind.
    EXPECT_EQ(readNumber(back->frame), shown + 1);
    EXPECT_EQ(readNumber(player->picture(now + 0.067)->frame), shown + 3);
}

TEST_F(LoopPlayerTest, ShowsTheFirstFrameOfATrackThatStartsLateAtEveryPass) {
    auto player = play("late.mov", 0);
    ASSERT_TRUE(player);
    EXPECT_NEAR(player->duration(), 2.0, 1e-9);
    // Player time 0 stands for the track's start at 2.0 s, so there is no empty lead-in on the
    // first pass or on later ones.
    EXPECT_EQ(readNumber(player->picture(0)->frame), 0);
    EXPECT_EQ(walk(*player, 0.5, 1.99, 0.5), 45);
    EXPECT_EQ(readNumber(player->picture(1.99)->frame), 59);
    EXPECT_EQ(readNumber(player->picture(2.0)->frame), 0);
    EXPECT_EQ(readNumber(player->picture(2.5)->frame), 15);
}

TEST_F(LoopPlayerTest, ShowsTheNewestFrameDueWithinTwoMillisecondsAtAnUnevenFrameRate) {
    auto player = play("uneven.mov", 0);
    ASSERT_TRUE(player);
    // Frame 1 is due at 0.01 s: 0.007 is 3 ms early and still shows 0, while 0.009 is within the 2
    // ms. From 1.3 s on the second pass repeats the pattern, so 1.799 is 0.499 s into it and shows
    // frame 3.
    const struct {
        double t;
        int number;
    } cases[] = {{0, 0},     {0.007, 0}, {0.009, 1}, {0.05, 1},  {0.1, 2}, {0.3, 2},
                 {0.497, 2}, {0.499, 3}, {0.51, 4},  {1.0, 4},   {1.2, 5}, {1.249, 6},
                 {1.29, 6},  {1.3, 0},   {1.31, 1},  {1.799, 3}, {2.0, 4}, {2.55, 6}};
    for (const auto& c : cases) {
        const auto shown = player->picture(c.t);
        ASSERT_TRUE(shown) << c.t;
        EXPECT_EQ(readNumber(shown->frame), c.number) << "at " << c.t;
    }
}

TEST_F(LoopPlayerTest, PlaysARotatedMovieAsItsFramesAreStored) {
    auto player = play("phone.mov", 0.5);
    ASSERT_TRUE(player);
    const auto shown = player->picture(0.5);
    ASSERT_TRUE(shown);
    // The player hands out the stored orientation, still 320 wide with the marker in corner 0,
    // whereas a still taken from the movie comes upright.
    EXPECT_EQ(shown->frame.width(), 320);
    EXPECT_EQ(fakes::markerCorner(shown->frame), 0);
    EXPECT_EQ(readNumber(shown->frame), 15);
}

TEST_F(LoopPlayerTest, RefusesATrackOfAtMostATwentiethOfASecondTimesFour) {
    // Six frames last exactly 0.2 s, four times a twentieth, and the limit itself is refused.
    auto refused = LoopPlayer::open(path("tiny.mov"), 0.5, clockAt(0));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, MovieError::Kind::corruptFile);

    auto player = play("tinyplus.mov", 0.5);
    ASSERT_TRUE(player);
    EXPECT_NEAR(player->duration(), 0.21, 1e-9);
    EXPECT_EQ(readNumber(player->picture(0)->frame), 0);
    // The fade is cut to 0.0525 s here, so it starts at 0.1575 s and the request at 0.1 s still
    // sees the first pass alone, at frame 3.
    EXPECT_EQ(readNumber(player->picture(0.1)->frame), 3);
}

TEST_F(LoopPlayerTest, FailsToOpenWhatIsNotAPlayableVideo) {
    QTemporaryDir dir;
    QFile(dir.filePath("empty.mov")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(fakes::writeAudioOnlyMovie(dir.filePath("audio.mov")));
    // The shared movie is copied before it is cut, because the other tests need it whole.
    ASSERT_TRUE(QFile::copy(path("ten.mov"), dir.filePath("cut.mov")));
    ASSERT_TRUE(fakes::truncateFile(dir.filePath("cut.mov"), 0.7));
    for (const char* name : {"empty.mov", "audio.mov", "cut.mov"}) {
        auto opened = LoopPlayer::open(dir.filePath(name), 0.5, clockAt(0));
        ASSERT_FALSE(opened) << name;
        EXPECT_EQ(opened.error().kind, MovieError::Kind::corruptFile) << name;
    }
    auto missing = LoopPlayer::open(dir.filePath("missing.mov"), 0.5, clockAt(0));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description, QStringLiteral("A fájl vagy a mappa nem létezik."));
}

TEST_F(LoopPlayerTest, HoldsTheLastFrameOfATrackThatEndsEarlyUntilTheSeam) {
    QTemporaryDir dir;
    ASSERT_TRUE(fakes::remuxIndexFirst(path("ten.mov"), dir.filePath("front.mov")));
    ASSERT_TRUE(fakes::truncateFile(dir.filePath("front.mov"), 0.4));
    auto opened = LoopPlayer::open(dir.filePath("front.mov"), 0, clockAt(0), loadAtOnce);
    ASSERT_TRUE(opened);
    auto& player = **opened;
    // The length still comes from the index at the front, so the loop keeps its full period
    // although the data ends sooner.
    EXPECT_NEAR(player.duration(), 10.0, 1e-9);
    const auto held = walk(player, 0, 8.0, 0.5);
    ASSERT_TRUE(held);
    // Frame 240 would be due at 8.0 s; a lower number proves that the data had already run out and
    // the picture is being held.
    EXPECT_LT(*held, 240);
    EXPECT_EQ(walk(player, 8.5, 9.9, 0.5), held);
    EXPECT_EQ(readNumber(player.picture(10.0)->frame), 0);
}

TEST_F(LoopPlayerTest, DecodesOnlyTheFramesUpToTheRequestedTime) {
    auto movie = FakeMovie::regular(300);
    auto player = play(movie, 0.5);
    ASSERT_TRUE(player);
    // Priming opened both passes, showed the first frame and read the one after it; the loader
    // then decoded two more frames of each pass.
    EXPECT_EQ(movie->control().readersMade, 2);
    // The 3 are frames 0 and 1 of the first pass and frame 0 of the next; the 4 are the loader's
    // two for each pass.
    EXPECT_EQ(movie->control().framesRead, 3 + 4);
    auto shown = player->picture(1.0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(FakeMovie::number(shown->frame), 30);
    // Frames 0…30 shown in turn, frame 31 read ahead and 32, 33 decoded ahead by the loader;
    // the next pass still at its first three.
    EXPECT_EQ(movie->control().framesRead, 34 + 3);
}

TEST_F(LoopPlayerTest, RestartsFromTheFirstFrameWhenAReaderFails) {
    auto movie = FakeMovie::regular(300);
    movie->control().failAfter = 40;
    auto player = play(movie, 0.5);
    ASSERT_TRUE(player);
    LogLines log;
    // Only frames up to 33 have been read by now, so the failure after 40 frames is not met yet.
    EXPECT_EQ(FakeMovie::number(player->picture(1.0)->frame), 30);
    // Reading frame 40 fails while serving 1.3 s: the last good frame is shown…
    EXPECT_EQ(FakeMovie::number(player->picture(1.3)->frame), 39);
    // …and the next request starts both passes again at the current player time.
    movie->control().failAfter = -1;
    EXPECT_EQ(FakeMovie::number(player->picture(1.4)->frame), 0);
    EXPECT_EQ(FakeMovie::number(player->picture(1.5)->frame), 3);
    // Two readers from opening and two from the restart, which renews both passes even if only one
    // failed.
    EXPECT_EQ(movie->control().readersMade, 4);
    // A failure that the restart overcomes is not logged.
    EXPECT_TRUE(log.taken().empty());
}

TEST_F(LoopPlayerTest, LogsAnUnreadableClipOncePerPlayerAndKeepsTrying) {
    auto movie = FakeMovie::regular(300);
    movie->control().failAfter = 10;
    auto player = play(movie, 0.5);
    ASSERT_TRUE(player);
    LogLines log;
    EXPECT_EQ(FakeMovie::number(player->picture(0.5)->frame), 9);
    movie->control().failAfter = -1;
    // Three refusals face the three requests that follow; the fourth gets its reader again.
    movie->control().refuseReaders = 3;
    for (double t : {0.6, 0.633, 0.666})
        EXPECT_FALSE(player->picture(t)) << t;
    EXPECT_EQ(log.taken(),
              std::vector<QString>{"Tavorix: a klip nem olvasható: nincs meg a lemez"});
    const auto recovered = player->picture(0.7);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(FakeMovie::number(recovered->frame), 0);
    // The list still holds the first line, as taken() does not empty it, so one entry means that
    // recovering added none.
    EXPECT_EQ(log.taken().size(), 1u);
}

TEST_F(LoopPlayerTest, AClipWhoseFramesCannotBeReadIsLoggedAndGivesNoPicture) {
    auto movie = FakeMovie::regular(300);
    movie->control().failAfter = 0;
    // Listening starts before opening, so that lines logged while the player is primed are counted
    // too. Opening succeeds all the same, and the error shows as one line and empty pictures.
    LogLines log;
    auto opened = LoopPlayer::open(movie, 0.5, clockAt(0), loadAtOnce);
    ASSERT_TRUE(opened);
    auto& player = **opened;
    EXPECT_FALSE(player.picture(0.033));
    EXPECT_FALSE(player.image(0.066));
    EXPECT_EQ(log.taken(), std::vector<QString>{"Tavorix: a klip nem olvasható: olvasási hiba"});
}

TEST_F(LoopPlayerTest, AMovieWithoutAnyDecodableFrameKeepsItsFramelessPasses) {
    // Every packet fails to decode: the readers end at once without failing.
    auto movie = std::make_shared<FakeMovie>(VideoTrack{0, 10, 2, 2, 0}, std::vector<double>{});
    LogLines log;
    auto player = play(movie, 0.5);
    ASSERT_TRUE(player);
    const int readers = movie->control().readersMade;
    EXPECT_EQ(readers, 2);
    for (int k = 1; k <= 30; ++k)
        EXPECT_FALSE(player->picture(k / 30.0)) << k;
    // Ending without a frame is not a failure. If it were taken for one, each of the 30 requests
    // would open the movie again.
    EXPECT_EQ(movie->control().readersMade, readers);
    EXPECT_TRUE(log.taken().empty());
}

// Keeps the player's loading work until the test runs it.
class HeldLoader {
public:
    // The function keeps the address of this object, so the loader must stay where it is for as
    // long as the player may hand over work.
    LoopPlayer::Loader loader() {
        return [this](std::function<void()> work) { held_.push_back(std::move(work)); };
    }
    std::size_t held() const { return held_.size(); }
    void runAll() {
        // The batch is taken out before it runs, because an item may lead to new work being handed
        // over and would then change the list being walked. Such new work waits for the next
        // runAll().
        auto work = std::move(held_);
        // A vector that was moved from has no guaranteed content, so it is emptied explicitly.
        held_.clear();
        for (auto& item : work)
            item();
    }

private:
    std::vector<std::function<void()>> held_;
};

// A player of a regular fake movie whose loading work waits until the test runs it.
struct HeldPlayback {
    // A constructor cannot use fatal assertions, so a failed opening is recorded and leaves
    // `player` null for the test to check.
    HeldPlayback(int frames, double fade) : movie(FakeMovie::regular(frames)) {
        auto opened = LoopPlayer::open(movie, fade, clockAt(0), loading.loader());
        if (opened)
            player = std::move(*opened);
        else
            ADD_FAILURE() << opened.error().description.toStdString();
    }
    // A copy would leave the player handing its work to the original's `loading`, whose address it
    // was given.
    HeldPlayback(const HeldPlayback&) = delete;
    HeldPlayback& operator=(const HeldPlayback&) = delete;

    std::shared_ptr<FakeMovie> movie;
    HeldLoader loading;
    // Declared last so that it is destroyed first, while the loader it hands work to still exists.
    std::unique_ptr<LoopPlayer> player;
};

TEST_F(LoopPlayerTest, TheSeamOpensNoFileAndTheLoaderOpensThePassAfterTheNext) {
    HeldPlayback playback(60, 0.5);  // 2 s, fade 0.5: the period is 1.5 s
    ASSERT_TRUE(playback.player);
    // The names are bound in the order the members are declared, so reordering the members would
    // change what each name means.
    auto& [movie, loading, opened] = playback;
    auto& player = *opened;
    EXPECT_EQ(movie->control().readersMade, 2);
    for (double t = 0.033; t < 2.0; t += 0.033) {
        ASSERT_TRUE(player.picture(t)) << t;
        loading.runAll();
    }
    // The requests have already passed through the fade that starts at 1.5 s, and the two readers
    // from opening were enough for it.
    EXPECT_EQ(movie->control().readersMade, 2);

    // At the seam the next pass takes over at once; the one after it is opened by the loader,
    // not by the request.
    const auto seam = player.picture(2.0);
    // The second pass began at 1.5 s, so at 2.0 s it is 0.5 s in, at frame 15.
    ASSERT_TRUE(seam);
    EXPECT_EQ(FakeMovie::number(seam->frame), 15);
    EXPECT_EQ(movie->control().readersMade, 2);
    loading.runAll();
    EXPECT_EQ(movie->control().readersMade, 3);
    // The pass opened meanwhile is taken up and dissolved into at the next fade.
    for (double t = 2.033; t < 3.2; t += 0.033) {
        ASSERT_TRUE(player.picture(t)) << t;
        loading.runAll();
    }
    // The third pass began at 3.0 s and is at frame 7 after 0.25 s, half of the fade. It uses the
    // reader opened after the first seam.
    const auto fading = player.picture(3.25);
    ASSERT_TRUE(fading && fading->toward);
    EXPECT_EQ(FakeMovie::number(*fading->toward), 7);
    EXPECT_NEAR(fading->progress, 0.5, 1e-9);
    EXPECT_EQ(movie->control().readersMade, 3);
}

TEST_F(LoopPlayerTest, ARestartAfterAReadFailureWaitsForTheLoaderInsteadOfOpeningAFile) {
    HeldPlayback playback(300, 0.5);
    ASSERT_TRUE(playback.player);
    auto& [movie, loading, opened] = playback;
    auto& player = *opened;
    loading.runAll();
    movie->control().failAfter = 20;
    player.picture(1.0);
    loading.runAll();  // decodes the way to 1.0 and fails at frame 20
    // The failure does not take away the picture: frames 0 to 19 were read, and the last of them
    // stays up for this request.
    EXPECT_EQ(FakeMovie::number(player.picture(1.0)->frame), 19);
    movie->control().failAfter = -1;
    // This request starts the restart but leaves opening to the loader, so it has nothing to show
    // and the reader count stays at 2.
    EXPECT_FALSE(player.picture(1.033));
    EXPECT_EQ(movie->control().readersMade, 2);
    loading.runAll();
    // Only the pass to be shown is opened in this batch; the one after it follows in the next.
    EXPECT_EQ(movie->control().readersMade, 3);
    const auto restarted = player.picture(1.1);
    ASSERT_TRUE(restarted);
    // The restarted pass counts from the request that takes it up: with 1.1 s as its start, 1.2 s
    // is 0.1 s in and shows frame 3.
    EXPECT_EQ(FakeMovie::number(restarted->frame), 0);
    loading.runAll();
    EXPECT_EQ(FakeMovie::number(player.picture(1.2)->frame), 3);
    EXPECT_EQ(movie->control().readersMade, 4);
}

TEST_F(LoopPlayerTest, ARequestNeverWaitsForTheLoaderButShowsItsFrameLonger) {
    HeldPlayback playback(300, 0);
    ASSERT_TRUE(playback.player);
    auto& [movie, loading, opened] = playback;
    auto& player = *opened;
    // The loader has been handed the decoding ahead but has not run: the reader is its own,
    // so the pass holds its frame instead of decoding.
    EXPECT_EQ(FakeMovie::number(player.picture(0.1)->frame), 1);
    EXPECT_EQ(FakeMovie::number(player.picture(0.2)->frame), 1);
    loading.runAll();
    // Once it has run, the frames it made and two the request decodes itself are shown; the
    // loader decodes the rest of the way.
    EXPECT_EQ(FakeMovie::number(player.picture(0.3)->frame), 5);
    loading.runAll();
    EXPECT_EQ(FakeMovie::number(player.picture(0.3)->frame), 9);
}

TEST_F(LoopPlayerTest, ARequestFarBehindLeavesAllButTwoFramesToTheLoaderWhichKeepsOnlyTheDueOne) {
    HeldPlayback playback(300, 0.5);
    ASSERT_TRUE(playback.player);
    auto& [movie, loading, opened] = playback;
    auto& player = *opened;
    loading.runAll();
    const int read = movie->control().framesRead;
    // 0.9 s on (under the pause gap): frames 1…27 are due.
    EXPECT_EQ(FakeMovie::number(player.picture(0.9)->frame), 5);
    EXPECT_EQ(movie->control().framesRead, read + 2);
    loading.runAll();
    EXPECT_EQ(movie->control().framesRead, read + 25);  // up to frame 28, the one after
    // The fake movie keeps one reference to each frame, so a use count above 1 means that the
    // player holds it as well. One shown, two decoded and three of the next pass make six, within
    // the limit.
    int held = 0;
    for (const PixelBuffer& frame : movie->control().frames)
        held += frame.useCount() > 1 ? 1 : 0;
    // The shown frame, frames 27 and 28, and the next pass's first frames; not the 23 passed.
    EXPECT_LE(held, 7);
    EXPECT_EQ(FakeMovie::number(player.picture(0.9)->frame), 27);
    // Showing frame 27 costs no further read, since the loader had already left it ready.
    EXPECT_EQ(movie->control().framesRead, read + 25);
}

// Rendered pixels of a picture the size of the test movies.
PixelBuffer rendered(const Image& image) {
    PixelBuffer target = *PixelBuffer::create(320, 180, PixelBuffer::Format::BGRA8);
    // The target is as large as the frame, so nothing is scaled and the bytes can be compared one
    // to one.
    EXPECT_TRUE(RenderContext::render(image, Rect::ofSize(Size{320, 180}), target));
    return target;
}

// Walks bytes, not pixels: `x` runs over four bytes for each BGRA pixel and is passed on as such,
// so `expected` must index rows by byte. Rows are fetched one by one and only their visible part
// is compared.
int largestDifference(const PixelBuffer& a, const std::function<int(int, int, int)>& expected) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width() * 4; ++x) {
            worst = std::max(worst, std::abs(int(a.row(y)[x]) - expected(x, y, a.row(y)[x])));
        }
    }
    return worst;
}

TEST_F(LoopPlayerTest, TheImageIsTheFrameOrItsDissolveTowardTheNextPass) {
    auto player = play("ten.mov", 0.5);
    ASSERT_TRUE(player);
    walk(*player, 0, 9.5, 0.5);
    // The fade starts at 9.5 s with a share of zero for the next pass, so the image must equal the
    // frame exactly.
    auto alone = player->image(9.5);
    ASSERT_TRUE(alone);
    const auto frame = player->picture(9.5)->frame;
    EXPECT_EQ(
        largestDifference(rendered(*alone), [&](int x, int y, int) { return frame.row(y)[x]; }), 0);

    // Asking for picture and image at the same time does not move the player on, so both describe
    // the same two frames.
    const auto fading = player->picture(9.75);
    auto image = player->image(9.75);
    ASSERT_TRUE(image && fading && fading->toward);
    const PixelBuffer mixed = rendered(*image);
    const PixelBuffer& from = fading->frame;
    const PixelBuffer& to = *fading->toward;
    // Half-way the result is the rounded mean, for example 10 and 13 give 12; a difference of 1 is
    // left for the renderer's own rounding.
    EXPECT_LE(
        largestDifference(
            mixed, [&](int x, int y, int) { return (from.row(y)[x] + to.row(y)[x] + 1) / 2; }),
        1);
}

TEST_F(LoopPlayerTest, CreatesThePlayerOffTheCallersThread) {
    std::promise<LoopPlayer::Result> made;
    LoopPlayer::create(
        path("short.mov"), 0.5,
        [&made](LoopPlayer::Result result) { made.set_value(std::move(result)); }, clockAt(0));
    // Blocks until the callback has delivered, whichever thread it comes from. The result is moved
    // through the promise because it owns the player.
    auto result = made.get_future().get();
    ASSERT_TRUE(result);
    EXPECT_NEAR(result.value()->fade(), 0.4, 1e-9);

    // A refusal has to reach the callback as well, or this wait would not end; the 0.2 s movie is
    // too short to be opened.
    std::promise<LoopPlayer::Result> failed;
    LoopPlayer::create(
        path("tiny.mov"), 0.5,
        [&failed](LoopPlayer::Result result) { failed.set_value(std::move(result)); }, clockAt(0));
    EXPECT_FALSE(failed.get_future().get());
}

}  // namespace
}  // namespace tavorix
