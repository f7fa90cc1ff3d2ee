/*
 * Drives an EffectRenderer frame by frame on a clock the tests choose and checks both its state
 * and the pixels it produces. Scene supplies the picture, person mask, optional backdrop, recorded
 * kernel calls and scripted face answers; its apply() runs one frame and at() renders the result
 * to read a colour back. Time passes only through the `now` given to each frame, so the expected
 * progress is counted in steps between frames, not in frames. State carries over from frame to
 * frame within a renderer, which is why most cases build a fresh Scene.
 */
#include "effects/EffectRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "fakes/FakeFaceDetection.h"
#include "fakes/FakeKernels.h"
#include "fakes/TestPictures.h"
#include "imaging/exec/FrameRenderer.h"

namespace tavorix {
namespace {

// The three colours lie far apart, so a sampled pixel tells within a tolerance of a few levels
// whether the room, the person or the backdrop is showing.
const QColor roomColour(90, 90, 90);
const QColor personColour(200, 60, 40);
const QColor backdropColour(30, 60, 200);
constexpr double frame_s = 1.0 / 30;

// An effect renderer on fake kernels and a scripted face detection, fed 1920 × 1080 frames of
// a person standing in the middle (x 760…1160, from the bottom up to y 700).
struct Scene {
    // Declared before `effects`, so it is destroyed after the renderer that was given its call().
    fakes::FakeKernels kernels;
    // Shared with the detection that is moved into the renderer, so a test can still change the
    // answers and read the call count afterwards.
    std::shared_ptr<fakes::FakeFaceDetection::Script> faces =
        std::make_shared<fakes::FakeFaceDetection::Script>();
    std::unique_ptr<EffectRenderer> effects;
    // One mask cell covers 10 × 10 frame pixels, with rows counted from the top: columns 76…116
    // are x 760…1160, and row 38 is 380 px down, which is y 700 counted upwards. It has to match
    // personFrame().
    PixelBuffer mask = fakes::rectangleMask(192, 108, 76, 38, 116, 108);
    PixelBuffer person = personFrame();
    // Built from `person`, so it must be declared after it. A test that swaps the frame has to
    // replace `image` and `mask` as well, or the three describe different pictures.
    Image image = Image::fromPixelBuffer(person);
    std::optional<Image> backdrop;
    // Counts how often the renderer calls the backdrop callback, which apply() passes instead of a
    // ready picture.
    int backdropAsked = 0;
    FrameRenderer renderer{outputSize};

    Scene() { make(); }
    void make() {
        faces->scene = person;
        EffectRenderer::Parts parts;
        parts.faces = std::make_unique<fakes::FakeFaceDetection>(faces);
        parts.shader = kernels.call();
        effects = std::make_unique<EffectRenderer>(std::move(parts));
    }
    static PixelBuffer personFrame() {
        QImage bitmap(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(roomColour);
        // QImage rows run downwards, so a person reaching up to y 700 begins at row 1080 - 700 =
        // 380.
        for (int y = 1080 - 700; y < 1080; ++y) {
            for (int x = 760; x < 1160; ++x)
                bitmap.setPixelColor(x, y, personColour);
        }
        return fakes::bufferOf(bitmap);
    }
    Image apply(double now) {
        return effects->apply(
            image,
            [this] {
                // Counted even when there is no backdrop: an empty optional is still an answer the
                // renderer asked for.
                ++backdropAsked;
                return backdrop;
            },
            person, mask, now);
    }
    // Frames every 1/30 s from `start`, `count` of them; the time of the last.
    double frames(double start, int count) {
        for (int i = 0; i < count; ++i)
            apply(start + i * frame_s);
        // `count` frames span count - 1 steps. A test that goes on from here must start at the
        // returned time plus frame_s, since repeating the same time adds no progress.
        return start + (count - 1) * frame_s;
    }
    // The colour at (x, y), y up.
    QColor at(const Image& picture, int x, int y) {
        // Rendered rows run downwards, so y 0 is row 1079 and y 300 is row 779.
        return fakes::colourAt(*renderer.render(picture), x, 1079 - y);
    }
    // Filters the recorded kernel calls down to the dust, pixels and melt transitions, in call
    // order. Calls add up over frames, so tests call clearCalls() first to look at a certain
    // stretch.
    std::vector<Shader> mixes() const {
        std::vector<Shader> found;
        for (const auto& call : kernels.calls()) {
            if (call.shader == Shader::dust || call.shader == Shader::pixels ||
                call.shader == Shader::melt)
                found.push_back(call.shader);
        }
        return found;
    }
};

// A kernel body: `colour` where the mask argument at `maskIndex` is 0, the picture where it is 1.
fakes::FakeKernels::Body colourBehind(QColor colour, std::size_t maskIndex) {
    // Both values are captured by copy because the body runs later, during apply(). The constant
    // paint is cropped to the extent the kernel was asked for, and std::get throws if an argument
    // is not the image expected at that index.
    return [colour, maskIndex](const Rect& extent, const std::vector<ShaderArgument>& arguments) {
        const Image paint =
            Image::constant(Color::srgb(colour.redF(), colour.greenF(), colour.blueF()))
                .cropped(extent);
        return std::get<Image>(arguments[0])
            .blendedWithRedMask(paint, std::get<Image>(arguments[maskIndex]));
    };
}

TEST(EffectRendererTest, IsActiveWithAnyChoiceOrATransitionStillRunning) {
    EffectRenderer effects;
    EXPECT_FALSE(effects.isActive());
    effects.setCostume(Costume::fox);
    EXPECT_TRUE(effects.isActive());
    effects.setCostume(std::nullopt);
    effects.setWalker(Walker::car);
    EXPECT_TRUE(effects.isActive());
    effects.setWalker(std::nullopt);
    effects.setLooks({Look::neon});
    EXPECT_TRUE(effects.isActive());
    effects.setLooks({});
    EXPECT_FALSE(effects.isActive());
    // No frame has been applied yet: choosing a vanish counts as active at once, while progress is
    // still 0.
    effects.setVanish(Vanish::burn);
    EXPECT_TRUE(effects.isActive());
}

TEST(EffectRendererTest, VanishKindIsKeptWhileThePersonComesBack) {
    EffectRenderer effects;
    // The wiper is the kind reported before any choice was made. vanish() is the current choice
    // and becomes empty when cleared, while vanishing() holds the last kind so the way back can
    // use it.
    EXPECT_EQ(effects.vanishing(), Vanish::wiper);
    effects.setVanish(Vanish::melt);
    EXPECT_EQ(effects.vanishing(), Vanish::melt);
    effects.setVanish(std::nullopt);
    EXPECT_EQ(effects.vanishing(), Vanish::melt);
    EXPECT_FALSE(effects.vanish());
}

TEST(EffectRendererTest, TheFirstFrameHasNoTimeStep) {
    Scene s;
    s.effects->setVanish(Vanish::wiper);
    // A large start time shows that the first frame only sets the clock; measured from zero it
    // would already move the progress. The next frame adds 0.05 s of the wiper's 1.5 s, about
    // 0.033.
    s.apply(5000);
    EXPECT_EQ(s.effects->vanished(), 0);
    s.apply(5000 + 0.05);
    EXPECT_NEAR(s.effects->vanished(), 0.05 / 1.5, 1e-9);
}

TEST(EffectRendererTest, AStepIsCappedAtATenthOfASecondAndNeverNegative) {
    struct Case {
        const char* name;
        double gap;
        double progress;
    };
    // A burn takes 3.2 s, so the longest step of 0.1 s adds 0.03125. The 2 s gap gives that same
    // amount instead of 0.625, and a clock going back adds 0 rather than undoing progress.
    const Case cases[] = {
        {"a 2 s gap", 2, 0.1 / 3.2},
        {"a tenth", 0.1, 0.1 / 3.2},
        {"the clock going back", -1, 0},
        {"no time at all", 0, 0},
    };
    for (const Case& c : cases) {
        Scene s;
        s.effects->setVanish(Vanish::burn);
        s.apply(10);
        s.apply(10 + c.gap);
        EXPECT_NEAR(s.effects->vanished(), c.progress, 1e-9) << c.name;
    }
}

TEST(EffectRendererTest, MeltClearedHalfwayComesBackTheSameWayInTheSameTime) {
    Scene s;
    s.effects->setVanish(Vanish::melt);
    // 1.7 s of frames: 52 frames make 51 steps.
    double now = s.frames(100, 52);
    // 51 steps of 1/30 s are 1.7 s, half of the melt's 3.4 s.
    EXPECT_NEAR(s.effects->vanished(), 0.5, 1e-9);
    s.effects->setVanish(std::nullopt);
    s.kernels.clearCalls();
    for (int i = 1; i <= 51; ++i)
        s.apply(now + i * frame_s);
    now += 51 * frame_s;
    EXPECT_NEAR(s.effects->vanished(), 0, 1e-9);
    const auto mixes = s.mixes();
    // Of the 51 frames on the way back, the last may already have reached 0 and need no mix, so 50
    // is the least to expect.
    EXPECT_GE(mixes.size(), 50u);
    for (Shader mix : mixes)
        EXPECT_EQ(mix, Shader::melt);
    // 51 additions and subtractions can leave a tiny remainder, hence the tolerance above. One
    // more step brings the progress to exactly 0, and only then is the renderer inactive.
    s.apply(now + frame_s);
    EXPECT_EQ(s.effects->vanished(), 0);
    EXPECT_FALSE(s.effects->isActive());
}

TEST(EffectRendererTest, AnotherKindAskedForWhileComingBackTakesOverAtOnce) {
    Scene s;
    s.effects->setVanish(Vanish::melt);
    const double now = s.frames(100, 40);
    s.effects->setVanish(std::nullopt);
    s.apply(now + frame_s);
    // 39 steps forward and one back leave 38/102 ≈ 0.373 of the melt. The new kind goes on from
    // this value instead of starting at 0.
    const double before = s.effects->vanished();
    s.effects->setVanish(Vanish::pixels);
    EXPECT_EQ(s.effects->vanishing(), Vanish::pixels);
    s.kernels.clearCalls();
    s.apply(now + 2 * frame_s);
    // Progress now runs forward at the pace of the pixels, 2.6 s for the whole way: 0.373 + 0.013
    // ≈ 0.385.
    EXPECT_NEAR(s.effects->vanished(), before + frame_s / 2.6, 1e-9);
    EXPECT_EQ(s.mixes(), std::vector<Shader>{Shader::pixels});
}

TEST(EffectRendererTest, WithoutAMixTheRoomShowsFromHalfway) {
    Scene s;
    // No kernel body is added in this test, so the dust has no mix to draw and the output switches
    // from person to room in one cut at a progress of 0.5.
    s.backdrop = Image::fromPixelBuffer(fakes::solidBuffer(1920, 1080, backdropColour));
    s.effects->setVanish(Vanish::dust);
    double now = s.frames(100, 40);  // p = 39/30/3.2 ≈ 0.41
    EXPECT_TRUE(fakes::near(s.at(s.apply(now + frame_s), 960, 300), personColour, 2));
    // Starts two steps on because the check above already used now + frame_s. The sampled frames
    // are at 40/96 ≈ 0.42 and 51/96 ≈ 0.53, either side of the cut.
    now = s.frames(now + 2 * frame_s, 10);  // p ≈ 0.52
    EXPECT_TRUE(fakes::near(s.at(s.apply(now + frame_s), 960, 300), backdropColour, 2));
}

TEST(EffectRendererTest, WithoutABackgroundPictureTheRoomIsTheRememberedOne) {
    struct Case {
        Vanish kind;
        int frames;
    };
    // Enough frames to pass the end of each kind: 49 steps are 1.63 s of the wiper's 1.5 s, and 99
    // steps are 3.3 s of the burn's 3.2 s. Progress stops at exactly 1, so the assertion below can
    // compare without a tolerance.
    for (const Case& c : {Case{Vanish::wiper, 50}, Case{Vanish::burn, 100}}) {
        Scene s;
        s.effects->setVanish(c.kind);
        const double now = s.frames(100, c.frames);
        ASSERT_EQ(s.effects->vanished(), 1);
        // Where the person stands, the room guessed from around them.
        EXPECT_TRUE(fakes::near(s.at(s.apply(now + frame_s), 960, 300), roomColour, 4))
            << int(c.kind);
    }
}

TEST(EffectRendererTest, TheRoomIsLearntWhileAnyEffectIsChosenBeforeAVanish) {
    // A room of stripes 120 pixels wide, a different colour in each; the person first stands
    // at the left (x 160…560), then moves to the middle and vanishes.
    const auto stripe = [](int x) { return QColor(20 + 14 * (x / 120), 40 * (x / 120 % 2), 90); };
    const auto frameWith = [&](int x0, int x1) {
        QImage bitmap(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 1080; ++y) {
            for (int x = 0; x < 1920; ++x)
                bitmap.setPixelColor(x, y,
                                     x >= x0 && x < x1 && y >= 380 ? personColour : stripe(x));
        }
        return fakes::bufferOf(bitmap);
    };
    Scene s;
    s.person = frameWith(160, 560);
    s.image = Image::fromPixelBuffer(s.person);
    s.mask = fakes::rectangleMask(192, 108, 16, 38, 56, 108);
    // A look alone, with no vanish, has the renderer process these frames and so see the middle of
    // the room while it is uncovered.
    s.effects->setLooks({Look::neon});
    double now = s.frames(100, 6);
    // Frame, image and mask move together, so the mask covers the person's new place from the
    // first frame of the vanish.
    s.person = frameWith(760, 1160);
    s.image = Image::fromPixelBuffer(s.person);
    s.mask = fakes::rectangleMask(192, 108, 76, 38, 116, 108);
    s.effects->setVanish(Vanish::wiper);
    now = s.frames(now + frame_s, 50);
    ASSERT_EQ(s.effects->vanished(), 1);
    // Where the person stands now, the room seen while they stood at the left.
    const Image gone = s.apply(now + frame_s);
    // The samples run from x 780 to 1140 and touch all four stripes the person now hides, 6 to 9.
    for (int x = 780; x < 1160; x += 60)
        EXPECT_TRUE(fakes::near(s.at(gone, x, 300), stripe(x), 3)) << x;
}

TEST(EffectRendererTest, TheRoomIsAskedForOnlyWhileATransitionRuns) {
    Scene s;
    s.effects->setLooks({Look::neon});
    s.frames(100, 5);
    EXPECT_EQ(s.backdropAsked, 0);
    s.effects->setVanish(Vanish::wiper);
    s.frames(101, 3);
    // One question per frame. Three frames reach a progress of at most about 0.11, so the wiper is
    // still running in each of them.
    EXPECT_EQ(s.backdropAsked, 3);
}

TEST(EffectRendererTest, FireworksCoverTheWholeRoomOnceThePersonIsGone) {
    // The case without the kernel shows that a look that cannot be drawn leaves the backdrop as it
    // is instead of spoiling the picture.
    for (const bool kernel : {true, false}) {
        Scene s;
        if (kernel)
            s.kernels.add(Shader::fireworks, colourBehind(Qt::yellow, 1));
        s.backdrop = Image::fromPixelBuffer(fakes::solidBuffer(1920, 1080, backdropColour));
        s.effects->setLooks({Look::fireworks});
        s.effects->setVanish(Vanish::wiper);
        const double now = s.frames(100, 50);
        ASSERT_EQ(s.effects->vanished(), 1);
        const Image out = s.apply(now + frame_s);
        // Where the person stood and all around: the fireworks (or the plain room without
        // their kernel).
        const QColor expected = kernel ? QColor(Qt::yellow) : backdropColour;
        // The first point is where the person stood and the other two lie outside, so a mask still
        // holding the person's shape would show up as a difference between them.
        for (const auto& [x, y] : {std::pair{960, 300}, std::pair{100, 100}, std::pair{1800, 1000}})
            EXPECT_TRUE(fakes::near(s.at(out, x, y), expected, 2)) << kernel << " " << x;
    }
}

TEST(EffectRendererTest, FireworksStayBehindTheVisiblePerson) {
    Scene s;
    s.kernels.add(Shader::fireworks, colourBehind(Qt::yellow, 1));
    s.effects->setLooks({Look::fireworks});
    const Image out = s.apply(100);
    EXPECT_TRUE(fakes::near(s.at(out, 960, 300), personColour, 2));
    EXPECT_TRUE(fakes::near(s.at(out, 100, 100), Qt::yellow, 2));
}

TEST(EffectRendererTest, ClonesShowTheCartoonStyledPerson) {
    Scene s;
    // The reverse of colourBehind(): green where the mask in a[1] is 1, which is the person, and
    // the incoming picture elsewhere.
    s.kernels.add(Shader::cartoon, [](const Rect& extent, const std::vector<ShaderArgument>& a) {
        return Image::constant(Color::srgb(0, 0.8f, 0))
            .cropped(extent)
            .blendedWithRedMask(std::get<Image>(a[0]), std::get<Image>(a[1]));
    });
    s.effects->setLooks({Look::clones, Look::cartoon});
    // The clones are drawn from a history that gains an entry with each frame, so some frames have
    // to run before a clone can be sampled.
    const double now = s.frames(100, 10);
    const Image out = s.apply(now + frame_s);
    const QColor green(0, 204, 0);
    EXPECT_TRUE(fakes::near(s.at(out, 960, 300), green, 2));
    // The clone is a darkened copy of the styled person: b = 0.814, so the green of 204 becomes
    // 166. The point lies outside the person's own rectangle.
    const double b = 0.55 + 0.4 * 0.66;
    EXPECT_TRUE(fakes::near(s.at(out, 1760, 230), QColor(0, int(204 * b), 0), 4));
}

TEST(EffectRendererTest, LooksWithoutClonesAndAChangeOfSourceEmptyTheCloneHistory) {
    Scene s;
    s.effects->setLooks({Look::clones});
    s.frames(100, 5);
    EXPECT_EQ(s.effects->clones().history().size(), 5u);
    // Adding another look keeps the history, because clones are still among the looks.
    s.effects->setLooks({Look::clones, Look::neon});
    EXPECT_EQ(s.effects->clones().history().size(), 5u);
    s.effects->forgetSourceMemory();
    EXPECT_TRUE(s.effects->clones().history().empty());
    s.frames(101, 3);
    // The history is emptied by the setter itself, with no frame in between. The three frames
    // before refill it, so there is something to empty.
    s.effects->setLooks({Look::neon});
    EXPECT_TRUE(s.effects->clones().history().empty());
}

TEST(EffectRendererTest, TheLightsFadeOutOverTheFirstFortyPercentOfATransition) {
    Scene s;
    s.kernels.add(Shader::neon, colourBehind(Qt::white, 1));
    s.effects->setLooks({Look::neon});
    s.effects->setVanish(Vanish::melt);
    double now = 100;
    // Uses up the frame without a time step, so each pass of the loop below advances the melt.
    s.apply(now);
    std::vector<double> amounts;
    while (s.effects->vanished() < 0.6) {
        now += frame_s;
        s.kernels.clearCalls();
        s.apply(now);
        // Stays 0 when neon is not called in this frame, so leaving the kernel out and calling it
        // with an amount of 0 both count as dark.
        double amount = 0;
        for (const auto& call : s.kernels.calls()) {
            if (call.shader == Shader::neon)
                amount = std::get<double>(call.arguments.back());
        }
        // The amount belongs to the progress after this frame's step: 0.5 at a progress of 0.2,
        // and 0 from 0.4 on. The loop runs to 0.6 to cover the dark stretch as well.
        EXPECT_NEAR(amount, std::max(0.0, 1 - 2.5 * s.effects->vanished()), 1e-9);
        amounts.push_back(amount);
    }
    EXPECT_EQ(amounts.back(), 0);
}

TEST(EffectRendererTest, FacesAreLookedForOnlyWhileACostumeIsChosen) {
    Scene s;
    s.effects->setLooks({Look::neon});
    s.frames(100, 3);
    EXPECT_EQ(s.faces->calls, 0);
    s.faces->answer = std::vector<DetectedFace>{{{0.45, 0.55, 0.1, 0.18}, 0.1, 0.9}};
    s.effects->setCostume(Costume::robot);
    s.frames(101, 3);
    // A lower bound, since one frame may take more than one detection.
    EXPECT_GE(s.faces->calls, 3);
    ASSERT_TRUE(s.effects->face());
    // The detector's box is normalised and given by its corner: 0.45 + 0.1 / 2 = 0.5 of the width
    // is x 960, and the face is 192 px wide.
    EXPECT_NEAR(s.effects->face()->center.x, 0.5 * 1920, 1e-6);
    EXPECT_NEAR(s.effects->face()->width, 0.1 * 1920, 1e-6);
}

TEST(EffectRendererTest, TheWalkersPathIsKeptOnlyForTheSameWalker) {
    // The usual person, 400 px wide, gives no outline to walk on; tests that need a moving walker
    // use widePerson().
    Scene s;
    s.effects->setWalker(Walker::dog);
    s.frames(100, 3);
    // Without an outline the walker neither moves nor rests.
    EXPECT_EQ(s.effects->position(), 0);
    EXPECT_EQ(s.effects->rested(), 0);
    EXPECT_TRUE(s.effects->line().points().empty());
}

// A mask of a person wide enough for an outline (x 400…1520, up to y 700).
PixelBuffer widePerson() {
    return fakes::rectangleMask(192, 108, 40, 38, 152, 108);
}

TEST(EffectRendererTest, AnAnimalRestsAtTheTopOfTheOutlineForOnePointEightSecondsTheCarNever) {
    struct Case {
        Walker walker;
        double rest_s;
    };
    for (const Case& c : {Case{Walker::dog, 1.8}, Case{Walker::mouse, 1.8}, Case{Walker::car, 0}}) {
        Scene s;
        s.mask = widePerson();
        s.effects->setWalker(c.walker);
        // A whole crossing in steps of a tenth of a second.
        double standing = 0, previous = 0;
        bool crossed = false;
        // The bound of 16 s ends the loop if the walker never gets across, and the check on
        // `crossed` then fails.
        for (int i = 0; i <= 160 && !crossed; ++i) {
            s.apply(100 + 0.1 * i);
            const double position = s.effects->position();
            // The position grows along the path and starts again from a low value after a
            // crossing, so a drop marks the end.
            crossed = position < previous;
            // The first frame is left out: it has no time step, so a position still at 0 is not a
            // rest. While resting the position is not touched, so exact equality is enough.
            if (i > 0 && position == previous) {
                standing += 0.1;
                EXPECT_GE(position, s.effects->line().top()) << int(c.walker);
            }
            previous = position;
        }
        EXPECT_TRUE(crossed) << int(c.walker);
        // The rest ends on the first step that finds 1.8 s rested.
        EXPECT_NEAR(standing, c.rest_s, 0.1 + 1e-9) << int(c.walker);
    }
}

TEST(EffectRendererTest, AnotherWalkerStartsAfreshAndTheSameOneKeepsItsPlace) {
    Scene s;
    s.mask = widePerson();
    s.effects->setWalker(Walker::dog);
    const double now = s.frames(100, 60);
    const double walked = s.effects->position();
    // Without some distance covered, keeping the place and starting afresh would look the same.
    ASSERT_GT(walked, 0);
    s.effects->setWalker(Walker::dog);
    EXPECT_EQ(s.effects->position(), walked);
    EXPECT_FALSE(s.effects->line().points().empty());
    s.effects->setWalker(Walker::bear);
    // Choosing a different walker clears position, rest and path right away, before the next
    // frame.
    EXPECT_EQ(s.effects->position(), 0);
    EXPECT_EQ(s.effects->rested(), 0);
    EXPECT_TRUE(s.effects->line().points().empty());
    s.apply(now + frame_s);
    // Only the walker starts again, not the renderer's clock, so this frame already makes a full
    // step: 1/30 s of the bear's 13 s crossing, about 0.0026.
    EXPECT_NEAR(s.effects->position(), frame_s / 13, 1e-9);
}

TEST(EffectRendererTest, TheFiguresTopLiftsThePathOverTheHeadScaledAndTurnedWithTheFace) {
    // The 64 columns are 10 drawing units wide each, 640 in all, with the face centre at 320,
    // between columns 31 and 32. Columns left empty have no height.
    std::vector<std::optional<double>> profile(64);
    profile[32] = 200;  // the column just right of the face centre
    profile[10] = 120;
    profile[0] = 50;
    // A width of 100 gives a scale of 0.5, so column 32 covers x 1000…1005 and its height of 200
    // units reaches y 600.
    const Face face{{1000, 500}, 100, 0};  // half the drawing's face width
    // Turned counter-clockwise by 0.3 rad, the centre column's top (0…10, 200 drawing units
    // over the face centre) swings left and a little down.
    const double roll = 0.3;
    const Face turned{{1000, 500}, 100, roll};
    // The middle of the column's top is (2.5, 100) px from the face centre before turning. Rotated
    // by 0.3 rad it lies at about (-27.2, 96.3), so the top is looked up near x 972.8 and expected
    // at y 596.3.
    const double turnedX = 1000 - 100 * std::sin(roll) + 2.5 * std::cos(roll);
    struct Case {
        const char* name;
        std::optional<Face> face;
        double x;
        std::optional<double> height;
    };
    // The edge cases sit one unit either side of the drawing's left side: -319 is unit 1, in
    // column 0, while -321 is unit -1, which must not be rounded towards zero into column 0. At
    // +320 the index would be 64, one past the end. A face at y 950 would reach 1050 but is held
    // at 930.
    const Case cases[] = {
        {"over the centre column", face, 1000, 500 + 0.5 * 200},
        {"a column further left", face, 1000 + (105 - 320) * 0.5, 500 + 0.5 * 120},
        {"a column the drawing does not touch", face, 1000 + 15 * 0.5, std::nullopt},
        {"the drawing's first column", face, 1000 - 319 * 0.5, 500 + 0.5 * 50},
        {"just left of the drawing", face, 1000 - 321 * 0.5, std::nullopt},
        {"left of the drawing", face, 1000 - 331 * 0.5, std::nullopt},
        {"right of the drawing", face, 1000 + 320 * 0.5, std::nullopt},
        {"no face", std::nullopt, 1000, std::nullopt},
        {"never above 150 px below the top", Face{{1000, 950}, 100, 0}, 1000, 1080 - 150},
        {"the centre column turned with the face", turned, turnedX,
         500 + 100 * std::cos(roll) + 2.5 * std::sin(roll)},
        {"where the centre column stood before it turned", turned, 1002, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a face there is no drawing to place, and a default Figure has no top anywhere.
        const Figure figure =
            c.face ? EffectRenderer::dressedFigure(Image(), profile, *c.face) : Figure{};
        const std::optional<double> height = figure.top(c.x, c.x, 1080);
        ASSERT_EQ(height.has_value(), c.height.has_value());
        if (height) {
            EXPECT_NEAR(*height, *c.height, 1e-9);
        }
    }
    // A stretch of frame reaches the highest column in it, however narrow.
    const Figure figure = EffectRenderer::dressedFigure(Image(), profile, face);
    // The stretch 985…1015 is wider than the filled column and still finds it, while 1005.5…1009.5
    // lies wholly within the empty column 33. An empty profile also gives no height.
    EXPECT_EQ(figure.top(985, 1015, 1080), 500 + 0.5 * 200);
    EXPECT_EQ(figure.top(1005.5, 1009.5, 1080), std::nullopt);
    EXPECT_EQ(EffectRenderer::dressedFigure(Image(), {}, face).top(1000, 1000, 1080), std::nullopt);
}

}  // namespace
}  // namespace tavorix
