/*
 * Checks how a backdrop turns a loop player's frames into output-sized pictures and when it reuses
 * the one it has. Most tests build a player on a fake movie, whose control counts the frames read
 * and injects failures, and then ask the backdrop for pictures at rising times just after 100 s.
 * Where pixels matter, a second player supplies the raw frame, the expected steps are applied to
 * it by hand, and both results are rendered to bitmaps. The last test asks from two threads while
 * a third changes the settings.
 */
#include "playback/VideoBackdrop.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <thread>

#include "fakes/FakeMovie.h"
#include "fakes/NumberedMovie.h"
#include "imaging/exec/RenderContext.h"

namespace tavorix {
namespace {

using fakes::FakeMovie;

constexpr Size output{1920, 1080};

// Runs the player's loading work at once, so that what it shows does not depend on timing.
void loadAtOnce(std::function<void()> work) {
    work();
}

// The time function handed to the player stays at 100.0, so the times a test asks for are the only
// ones that move. The movie stays shared with the test, which can read its counters or make it
// fail later.
std::unique_ptr<LoopPlayer> player(const std::shared_ptr<FakeMovie>& movie) {
    auto opened = LoopPlayer::open(
        movie, VideoBackdrop::seamFade, [] { return 100.0; }, loadAtOnce);
    EXPECT_TRUE(opened);
    return std::move(*opened);
}

std::shared_ptr<FakeMovie> patterned() {
    return FakeMovie::regular(90);
}

// Images built by different steps are compared by their pixels, over exactly the output's area;
// isSameAs is kept for asking whether a picture was reused.
QImage rendered(const Image& image) {
    return RenderContext::renderBitmap(image, Rect::ofSize(output));
}

TEST(VideoBackdropTest, GivesThePictureAlreadyMadeForTheSameOrAnEarlierTime) {
    auto movie = patterned();
    VideoBackdrop backdrop(player(movie), 0, Framing());
    auto first = backdrop.image(100.5);
    ASSERT_TRUE(first);
    // A snapshot of the counter: if it has not moved after the next two requests, they were
    // answered without reading the movie.
    const int read = movie->control().framesRead;

    auto same = backdrop.image(100.5);
    auto earlier = backdrop.image(100.2);
    ASSERT_TRUE(same && earlier);
    EXPECT_TRUE(same->isSameAs(*first));
    EXPECT_TRUE(earlier->isSameAs(*first));
    EXPECT_EQ(movie->control().framesRead, read);

    auto later = backdrop.image(100.6);
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->isSameAs(*first));
    EXPECT_GT(movie->control().framesRead, read);
}

TEST(VideoBackdropTest, FillsTheOutputAndAppliesFramingAndSoftening) {
    QTemporaryDir dir;
    fakes::NumberedMovie movie = fakes::NumberedMovie::regular(30);
    ASSERT_TRUE(movie.write(dir.filePath("room.mov")));
    auto loop = LoopPlayer::open(
        dir.filePath("room.mov"), VideoBackdrop::seamFade, [] { return 100.0; }, loadAtOnce);
    ASSERT_TRUE(loop);
    // This player is asked once, at 100.1, just as each backdrop below is, so both start from the
    // same frame.
    auto& reference = **loop;
    const Image frame = *reference.image(100.1);

    const Framing zoomed(2, 0.5, -0.25);
    const struct {
        double blur;
        Framing framing;
        Image expected;
    } cases[] = {
        {0, Framing(), frame.aspectFill(output)},
        {0, zoomed, zoomed.apply(frame.aspectFill(output))},
        {0.5, Framing(), frame.aspectFill(output).softened(0.5)},
        {0.5, zoomed, zoomed.apply(frame.aspectFill(output)).softened(0.5)},
    };
    for (const auto& c : cases) {
        // Each case opens a new backdrop, because one that had already made its picture for 100.1
        // would give it again whatever its settings.
        auto opened = VideoBackdrop::open(
            dir.filePath("room.mov"), c.blur, c.framing, [] { return 100.0; }, loadAtOnce);
        ASSERT_TRUE(opened);
        auto picture = opened.value()->image(100.1);
        ASSERT_TRUE(picture);
        // Neither zooming nor softening may leave the picture larger or smaller than the output.
        EXPECT_EQ(picture->extent(), Rect::ofSize(output));
        EXPECT_EQ(rendered(*picture), rendered(c.expected)) << c.blur << " " << c.framing.zoom();
    }
}

TEST(VideoBackdropTest, NewSettingsApplyFromTheNextNewPicture) {
    auto movie = patterned();
    auto reference = player(movie);
    VideoBackdrop backdrop(player(movie), 0, Framing());
    auto sharp = backdrop.image(100.5);
    ASSERT_TRUE(sharp);
    backdrop.set(0.5, Framing(1.5, 0, 0));
    // The picture for 100.5 is already made, so the change must not show until a later time is
    // asked for.
    EXPECT_TRUE(backdrop.image(100.5)->isSameAs(*sharp));

    auto soft = backdrop.image(100.6);
    ASSERT_TRUE(soft);
    // The result is dropped on purpose: the reference has to be asked for the same times in the
    // same order as the backdrop's player to arrive at the same frame.
    reference->image(100.5);
    const Image frame = *reference->image(100.6);
    EXPECT_EQ(rendered(*soft),
              rendered(Framing(1.5, 0, 0).apply(frame.aspectFill(output)).softened(0.5)));
}

TEST(VideoBackdropTest, KeepsThePreviousPictureWhenThePlayerHasNone) {
    auto movie = patterned();
    VideoBackdrop backdrop(player(movie), 0, Framing());
    ASSERT_TRUE(backdrop.image(100.5));
    // The open reader fails on its next frame and no reader can be made again: the player
    // shows its last good frame once, then has nothing.
    movie->control().failAfter = 0;
    // Far more refusals than the few requests below can use up, so the player cannot recover
    // during the test.
    movie->control().refuseReaders = 1000;
    auto last = backdrop.image(100.6);
    ASSERT_TRUE(last);
    for (double t : {100.7, 100.8, 101.5}) {
        auto picture = backdrop.image(t);
        ASSERT_TRUE(picture) << t;
        EXPECT_TRUE(picture->isSameAs(*last)) << t;
    }
}

TEST(VideoBackdropTest, GivesNoPictureBeforeThePlayerHasHadOne) {
    auto movie = patterned();
    // Set before the player is opened, so that not even a first frame can be read.
    movie->control().failAfter = 0;
    auto opened = LoopPlayer::open(
        movie, VideoBackdrop::seamFade, [] { return 100.0; }, loadAtOnce);
    ASSERT_TRUE(opened);
    VideoBackdrop backdrop(std::move(*opened), 0.5, Framing());
    // With no earlier picture to fall back on, the backdrop has to answer with nothing, and do so
    // again on the next request.
    EXPECT_FALSE(backdrop.image(100.1));
    EXPECT_FALSE(backdrop.image(100.2));
}

TEST(VideoBackdropTest, ServesTheCameraAndEngineQueuesAndSettingsAtOnce) {
    auto movie = FakeMovie::regular(300);
    VideoBackdrop backdrop(player(movie), 0, Framing());
    std::atomic<bool> go{false};
    const auto asker = [&](double phase) {
        // The threads wait here until all three exist; otherwise the first could finish its 300
        // requests before the others began.
        while (!go)
            std::this_thread::yield();
        int pictures = 0;
        for (int i = 0; i < 300; ++i) {
            // The two askers are 0.01 s apart and run at their own pace, so one often asks for a
            // time the other has already passed. Such a request must still get a picture.
            if (backdrop.image(100.0 + i * 0.033 + phase))
                ++pictures;
        }
        return pictures;
    };
    auto camera = std::async(std::launch::async, asker, 0.0);
    auto engine = std::async(std::launch::async, asker, 0.01);
    auto settings = std::async(std::launch::async, [&] {
        while (!go)
            std::this_thread::yield();
        // Blur runs through 0, 0.25 and 0.5 and zoom through 1 and 2, which gives six combinations
        // in turn.
        for (int i = 0; i < 300; ++i)
            backdrop.set((i % 3) * 0.25, Framing(1 + (i % 2), 0, 0));
    });
    go = true;
    EXPECT_EQ(camera.get(), 300);
    EXPECT_EQ(engine.get(), 300);
    settings.get();
}

}  // namespace
}  // namespace tavorix
