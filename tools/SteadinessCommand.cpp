#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "TestMotion.h"
#include "ToolCommand.h"

namespace tavorix::tool {
namespace {

const char* const usage =
    "usage: tavorix-tool steadiness FACES.txt --motion pan|still|jump\n"
    "  FACES.txt: the lines of `effects MOVIE OUT --costume clown` on a motion-movie\n";

constexpr double frame_s = 1.0 / 30;
// A smooth path is a quadratic fitted by least squares to the frames this far either side.
constexpr int fitReach = 7;
// A jump is caught up once every frame stays this close to where the face settles: 5 % of the
// jump, above the detector's own flicker between neighbouring answers (about 5 px).
constexpr double caughtUp_px = 10;

struct Vec {
    double x = 0, y = 0;
    Vec operator+(Vec o) const { return {x + o.x, y + o.y}; }
    Vec operator-(Vec o) const { return {x - o.x, y - o.y}; }
    Vec operator*(double k) const { return {x * k, y * k}; }
    double length() const { return std::hypot(x, y); }
};

struct Sample {
    Vec center;
    double width = 0;
    double roll = 0;

    // A point of the clown's head drawing (face 200 units wide) placed as the head is drawn.
    Vec headPoint(Vec p) const {
        const double s = width / 200, c = std::cos(roll), n = std::sin(roll);
        return center + Vec{p.x * c - p.y * n, p.x * n + p.y * c} * s;
    }
};

// The clown's nose and the tip of its hat, in head-drawing units.
constexpr Vec nose{0, -13};
constexpr Vec hatTip{10, 300};

double fittedAt(const std::vector<double>& values, int i) {
    // Centred quadratic least squares over i − reach … i + reach: the value at the middle.
    double s0 = 0, s2 = 0, s4 = 0, t0 = 0, t2 = 0;
    for (int k = -fitReach; k <= fitReach; ++k) {
        const double v = values[std::size_t(i + k)];
        s0 += 1;
        s2 += k * k;
        s4 += double(k) * k * k * k;
        t0 += v;
        t2 += k * k * v;
    }
    return (t0 * s4 - t2 * s2) / (s0 * s4 - s2 * s2);
}

struct Spread {
    double rms = 0;
    double max = 0;
};

Spread spread(const std::vector<Vec>& deviations) {
    Spread result;
    for (const Vec& d : deviations) {
        result.rms += d.x * d.x + d.y * d.y;
        result.max = std::max(result.max, d.length());
    }
    result.rms = deviations.empty() ? 0 : std::sqrt(result.rms / double(deviations.size()));
    return result;
}

// How far the points of frames first … last stray from a smooth path through them.
Spread fromSmoothPath(const std::vector<Vec>& points, int first, int last) {
    std::vector<double> xs, ys;
    for (const Vec& p : points) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    std::vector<Vec> deviations;
    for (int i = std::max(first, fitReach); i <= std::min(last, int(points.size()) - 1 - fitReach);
         ++i)
        deviations.push_back(points[std::size_t(i)] - Vec{fittedAt(xs, i), fittedAt(ys, i)});
    return spread(deviations);
}

// How far the points of frames first … last stray from their mean.
Spread fromMean(const std::vector<Vec>& points, int first, int last) {
    Vec mean;
    for (int i = first; i <= last; ++i)
        mean = mean + points[std::size_t(i)] * (1.0 / (last - first + 1));
    std::vector<Vec> deviations;
    for (int i = first; i <= last; ++i)
        deviations.push_back(points[std::size_t(i)] - mean);
    return spread(deviations);
}

std::vector<Vec> placed(const std::vector<Sample>& samples, Vec point) {
    std::vector<Vec> result;
    for (const Sample& s : samples)
        result.push_back(s.headPoint(point));
    return result;
}

// Reads the frames' faces; none when a frame has no face or a line is not a frame line.
std::optional<std::vector<Sample>> readFaces(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    static const QRegularExpression line(
        R"(^frame=(\d+) face=(\S+),(\S+) width=(\S+) roll=(\S+)$)");
    std::vector<Sample> samples;
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        if (!text.startsWith("frame="))
            continue;
        const auto match = line.match(text);
        if (!match.hasMatch() || match.captured(1).toULongLong() != samples.size()) {
            std::fprintf(stderr, "Ez a sor nem arcot tartalmazó képkocka: %s\n",
                         text.toUtf8().constData());
            return std::nullopt;
        }
        samples.push_back({{match.captured(2).toDouble(), match.captured(3).toDouble()},
                           match.captured(4).toDouble(),
                           match.captured(5).toDouble()});
    }
    return samples;
}

// How steadily a costume followed the face of a motion-movie, from the per-frame lines of the
// effects command: the face centre, the clown's nose and its hat tip.
int runSteadiness(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    const auto motion = TestMotion::parse(option(arguments, "motion"));
    if (files.size() != 1 || !motion || motion->kind == TestMotion::Kind::walk) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const auto samples = readFaces(files[0]);
    const int frames = int(motion->seconds() * 30);
    if (!samples || int(samples->size()) != frames) {
        std::fprintf(stderr, "%s: %d képkocka kell, mindegyiken arccal\n", files[0].c_str(),
                     frames);
        return 1;
    }
    const auto centres = placed(*samples, {0, 0});
    const auto noses = placed(*samples, nose);
    const auto hats = placed(*samples, hatTip);
    const int last = frames - 1;
    switch (motion->kind) {
        case TestMotion::Kind::pan: {
            // While it moves: the middle three seconds. Against the true path too: the photo's
            // offset plus the mean distance of the face from it.
            const int first = 15, end = last - 15;
            std::vector<Vec> truth;
            for (int i = 0; i < frames; ++i)
                truth.push_back(centres[std::size_t(i)] - Vec{motion->offset(i * frame_s), 0});
            const Spread centre = fromSmoothPath(centres, first, end);
            const Spread nosePath = fromSmoothPath(noses, first, end);
            const Spread hat = fromSmoothPath(hats, first, end);
            const Spread fromTruth = fromMean(truth, first, end);
            std::printf(
                "moving: centre %.2f px RMS, nose %.2f px RMS, hat tip %.2f px RMS (max %.1f) "
                "from a smooth path; centre %.2f px RMS (max %.1f) from the true path\n",
                centre.rms, nosePath.rms, hat.rms, hat.max, fromTruth.rms, fromTruth.max);
            break;
        }
        case TestMotion::Kind::still: {
            const Spread centre = fromMean(centres, 0, last);
            const Spread hat = fromMean(hats, 0, last);
            std::printf("still: centre %.2f px RMS (max %.1f), hat tip %.2f px RMS (max %.1f)\n",
                        centre.rms, centre.max, hat.rms, hat.max);
            break;
        }
        case TestMotion::Kind::walk:  // refused above: no face to follow
            break;
        case TestMotion::Kind::jump: {
            const int jump = int(std::lround(TestMotion::jumpAt_s * 30));
            const Spread before = fromMean(centres, 0, jump - 1);
            Vec settled;
            for (int i = last - 29; i <= last; ++i)
                settled = settled + centres[std::size_t(i)] * (1.0 / 30);
            int caught = last;
            while (caught > jump &&
                   (centres[std::size_t(caught - 1)] - settled).length() <= caughtUp_px)
                --caught;
            std::printf(
                "jump of %.0f px: caught up (within %.0f px) %d frames after the jump, "
                "centre %.2f px RMS before it\n",
                TestMotion::jump_px, caughtUp_px, caught - jump, before.rms);
            break;
        }
    }
    return 0;
}

const ToolCommand::Registration registration(
    "steadiness",
    "FACES.txt --motion pan|still|jump  how steadily the costume followed a motion-movie's face",
    runSteadiness);

}  // namespace
}  // namespace tavorix::tool
