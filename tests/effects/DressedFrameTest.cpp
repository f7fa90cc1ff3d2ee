#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "effects/EffectRenderer.h"
#include "effects/costumes/Palette.h"
#include "fakes/FakeFaceDetection.h"
#include "fakes/FakeKernels.h"
#include "fakes/TestPictures.h"
#include "imaging/exec/FrameRenderer.h"

namespace tavorix::testing {
namespace {

const QColor roomColour(90, 90, 90);
const QColor personColour(200, 60, 40);

// The effect renderer on 1920 × 1080 frames of a person (x 400…1520, from the bottom up to
// y 700) and a face centred on (960, 600), by default 200 px wide, so that the costume's drawing
// units are output pixels.
struct Scene {
    std::shared_ptr<fakes::FakeFaceDetection::Script> faces =
        std::make_shared<fakes::FakeFaceDetection::Script>();
    fakes::FakeKernels kernels;
    std::unique_ptr<EffectRenderer> effects;
    PixelBuffer mask = fakes::rectangleMask(192, 108, 40, 38, 152, 108);
    PixelBuffer person = personFrame();
    FrameRenderer renderer{outputSize};

    explicit Scene(double roll = 0, double faceX = 960, double faceWidth = 200) {
        faces->answer = std::vector<DetectedFace>{
            {{(faceX - faceWidth / 2) / 1920, (600 - faceWidth / 2) / 1080, faceWidth / 1920,
              faceWidth / 1080},
             roll,
             0.9}};
        faces->scene = person;
        EffectRenderer::Parts parts;
        parts.faces = std::make_unique<fakes::FakeFaceDetection>(faces);
        parts.shader = kernels.call();
        effects = std::make_unique<EffectRenderer>(std::move(parts));
    }
    static PixelBuffer personFrame() {
        QImage bitmap(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(roomColour);
        for (int y = 1080 - 700; y < 1080; ++y) {
            for (int x = 400; x < 1520; ++x)
                bitmap.setPixelColor(x, y, personColour);
        }
        return fakes::bufferOf(bitmap);
    }
    PixelBuffer apply(double now) {
        return *renderer.render(
            effects->apply(Image::fromPixelBuffer(person), nullptr, person, mask, now));
    }
    // The colour at (x, y) of a rendered frame, y up.
    static QColor at(const PixelBuffer& frame, double x, double y) {
        return fakes::colourAt(frame, int(std::floor(x)), 1079 - int(std::floor(y)));
    }
};

constexpr double faceX = 960;
constexpr double faceY = 600;

TEST(DressedFrameTest, TheHeadSitsOnTheFaceAndItsHolesShowThePerson) {
    struct Case {
        Costume costume;
        std::vector<QPointF> holes;  // head-space points where the person shows
    };
    const Case cases[] = {
        {Costume::clown, {{46, 32}, {-46, 32}}},
        {Costume::hero, {{47, 32}, {-47, 32}}},
        {Costume::fox, {{48, 33}, {-48, 33}}},
        {Costume::astronaut, {{0, 12}, {60, -60}}},
        {Costume::robot, {}},
        {Costume::armor, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(*costumeTable.raw(c.costume)));
        Scene s;
        s.effects->setCostume(c.costume);
        const PixelBuffer frame = s.apply(10);
        for (const QPointF& hole : c.holes) {
            // The astronaut's visor tints the face a little.
            EXPECT_TRUE(
                fakes::near(Scene::at(frame, faceX + hole.x(), faceY + hole.y()), personColour, 40))
                << hole.x() << ", " << hole.y();
        }
        // The face centre itself is covered by every costume but the hero's mask and the
        // astronaut's visor.
        const bool covered = c.costume != Costume::astronaut && c.costume != Costume::hero;
        EXPECT_EQ(fakes::near(Scene::at(frame, faceX, faceY - 60), personColour, 40), !covered);
    }
}

TEST(DressedFrameTest, TheHeadReachesOutsideThePersonButTheBodyDoesNot) {
    Scene s;
    s.effects->setCostume(Costume::clown);
    const PixelBuffer frame = s.apply(10);
    // The hat stands above the person (whose top is at y 700), over the room.
    EXPECT_TRUE(fakes::near(Scene::at(frame, faceX, faceY + 240), palette::teal));
    // A button on the chest, inside the person.
    EXPECT_TRUE(fakes::near(Scene::at(frame, faceX, faceY - 340), Canvas::srgb(0.93, 0.25, 0.3)));

    // A face near the person's right edge (x 1520): the suit, 470 units wide each side at
    // y −500, shows only up to that edge.
    Scene edge(0, 1400);
    edge.effects->setCostume(Costume::clown);
    const PixelBuffer dressed = edge.apply(10);
    EXPECT_TRUE(fakes::near(Scene::at(dressed, 1480, 100), palette::white));
    EXPECT_TRUE(fakes::near(Scene::at(dressed, 1560, 100), roomColour));
}

TEST(DressedFrameTest, TheBodyKeepsItsColourUpToTheFramesEdge) {
    // The person stands on the bottom edge; the suit there is as bright as just above it.
    for (const Costume costume : {Costume::hero, Costume::clown}) {
        SCOPED_TRACE(std::string(*costumeTable.raw(costume)));
        Scene s;
        s.effects->setCostume(costume);
        const PixelBuffer frame = s.apply(10);
        for (double x = 420; x < 1500; x += 20) {
            const QColor edge = Scene::at(frame, x, 0.5);
            const QColor above = Scene::at(frame, x, 6.5);
            EXPECT_TRUE(fakes::near(edge, above, 12)) << x << ": " << edge.name().toStdString()
                                                      << " under " << above.name().toStdString();
        }
    }
}

TEST(DressedFrameTest, TheHeadAndTheBodyAreScaledByTheFaceWidth) {
    // Drawing-unit points of the clown and their colours: the hat, and a button on the chest.
    struct Point {
        const char* name;
        QPointF at;
        QColor colour;
    };
    const Point points[] = {
        {"hat", {0, 240}, palette::teal},
        {"button", {0, -340}, Canvas::srgb(0.93, 0.25, 0.3)},
    };
    for (const double width : {120.0, 300.0}) {
        Scene s(0, faceX, width);
        s.effects->setCostume(Costume::clown);
        const PixelBuffer frame = s.apply(10);
        const double scale = width / 200;
        for (const Point& p : points) {
            const QColor seen =
                Scene::at(frame, faceX + p.at.x() * scale, faceY + p.at.y() * scale);
            EXPECT_TRUE(fakes::near(seen, p.colour))
                << p.name << " of a face " << width << " px wide: " << seen.name().toStdString();
        }
    }
}

TEST(DressedFrameTest, TheHeadFollowsTheFacesRoll) {
    // Turned a quarter counter-clockwise, the hat points left.
    Scene s(std::numbers::pi / 2);
    s.effects->setCostume(Costume::clown);
    const PixelBuffer frame = s.apply(10);
    EXPECT_TRUE(fakes::near(Scene::at(frame, faceX - 240, faceY), palette::teal));
    EXPECT_FALSE(fakes::near(Scene::at(frame, faceX, faceY + 240), palette::teal));
}

// The figure the effects used in the last frame: the cartoon's mask (the cartoon kernel is
// missing, so the frame is left as it was), rendered.
PixelBuffer figureOf(Scene& s) {
    for (const auto& call : s.kernels.calls()) {
        if (call.shader == Shader::cartoon)
            return *s.renderer.render(fakes::FakeKernels::picture(call, 1));
    }
    ADD_FAILURE() << "no cartoon";
    return {};
}

int difference(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

TEST(DressedFrameTest, TheFigureIsThePersonWithTheCostumesHeadAsDrawn) {
    // Without a costume the figure is the person mask.
    Scene bare;
    bare.effects->setLooks({Look::cartoon});
    bare.apply(10);
    const PixelBuffer person = figureOf(bare);
    for (int y = 2; y < 1080; y += 4) {
        for (int x = 2; x < 1920; x += 4) {
            // The mask is a tenth of the frame's size: its edges spread over 10 px.
            if (std::abs(x - 400) < 6 || std::abs(x - 1520) < 6 || std::abs(y - 700) < 6)
                continue;
            const bool inside = x >= 400 && x < 1520 && y < 700;
            ASSERT_EQ(Scene::at(person, x, y).red(), inside ? 255 : 0) << x << ", " << y;
        }
    }

    // With one, it takes in every pixel the head and its shadow change (the body stays inside
    // the person) and nothing else; the hat above the person is wholly in it.
    for (const double roll : {0.0, 0.5}) {
        SCOPED_TRACE(roll);
        Scene s(roll);
        s.effects->setCostume(Costume::clown);
        s.effects->setLooks({Look::cartoon});
        const PixelBuffer frame = s.apply(10);
        const PixelBuffer figure = figureOf(s);
        int changed = 0;
        for (int y = 2; y < 1080; y += 4) {
            for (int x = 2; x < 1920; x += 4) {
                const int drawn = difference(Scene::at(frame, x, y), Scene::at(s.person, x, y));
                const int covered = Scene::at(figure, x, y).red();
                if (drawn > 8) {
                    ++changed;
                    ASSERT_GT(covered, 0) << x << ", " << y;
                }
                if (covered == 0) {
                    ASSERT_LE(drawn, 1) << x << ", " << y;
                }
            }
        }
        EXPECT_GT(changed, 1000);
        const Point hat = AffineTransform::rotation(roll).apply(Point{0, 240});
        EXPECT_EQ(Scene::at(figure, faceX + hat.x, faceY + hat.y).red(), 255);
    }
}

TEST(DressedFrameTest, TheWalkersPathClimbsTheHeadTurnedWithTheFace) {
    // Turned 0.5 rad clockwise, the clown's hat leans right: its tip, 300…338 units above the
    // face centre, comes to about (+165, +290) from it.
    Scene s(-0.5);
    s.effects->setCostume(Costume::clown);
    s.effects->setWalker(Walker::dog);
    for (int i = 0; i < 20; ++i)
        s.apply(100 + 0.1 * i);
    const auto& points = s.effects->line().points();
    ASSERT_EQ(points.size(), Silhouette::pointCount);
    const Point top =
        *std::max_element(points.begin(), points.end(), [](Point a, Point b) { return a.y < b.y; });
    EXPECT_NEAR(top.x, faceX + 165, 40);
    EXPECT_GT(top.y, faceY + 240);
    EXPECT_LE(top.y, 1080 - Figure::topMargin);
    // Where the upright hat would stand the path is well below the tip.
    const auto over = std::min_element(points.begin(), points.end(), [](Point a, Point b) {
        return std::abs(a.x - faceX) < std::abs(b.x - faceX);
    });
    EXPECT_LT(over->y, top.y - 40);
}

TEST(DressedFrameTest, TheWalkerStandsOnThePersonsOutline) {
    Scene s;
    s.faces->answer = std::vector<DetectedFace>{};
    s.effects->setWalker(Walker::dog);
    // Frames 0.1 s apart: 2 s of walking along the path.
    PixelBuffer frame;
    for (int i = 0; i <= 20; ++i)
        frame = s.apply(100 + 0.1 * i);
    EXPECT_NEAR(s.effects->position(), 2.0 / 13, 1e-9);
    const Silhouette& line = s.effects->line();
    ASSERT_EQ(line.points().size(), Silhouette::pointCount);
    // The dog's body, 80 units above its feet, scaled by 210 / 240 and turned along the path.
    const double h = 0.28 * 210 / line.length();
    const Point back = line.point(s.effects->position() - h);
    const Point front = line.point(s.effects->position() + h);
    const Point mid = line.point(s.effects->position());
    const double angle = std::atan2(front.y - back.y, front.x - back.x);
    const double x = (mid.x + (back.x + front.x) / 2) / 2 - std::sin(angle) * 80 * 210 / 240;
    const double y = (mid.y + (back.y + front.y) / 2) / 2 + std::cos(angle) * 80 * 210 / 240;
    EXPECT_TRUE(fakes::near(Scene::at(frame, x, y), Canvas::srgb(0.8, 0.52, 0.25)))
        << x << ", " << y << ": " << Scene::at(frame, x, y).name().toStdString();
}

}  // namespace
}  // namespace tavorix::testing
