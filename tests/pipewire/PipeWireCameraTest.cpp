/*
 * Runs the engine on a synthetic camera and reads its PipeWire camera back through real consumers,
 * GStreamer and FFmpeg, in a daemon of the test's own. Most of the checks follow one path: start
 * the daemon, start the engine, wait until the camera has a target, run a consumer that writes raw
 * frames to a file, then compare the last frame with the known colour bars. Other tests stop the
 * consumer, kill the daemon or leave it out, and use the loopback sink's frame count as proof that
 * the engine still ticks.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "GstConsumer.h"
#include "PrivatePipeWire.h"
#include "TimedSink.h"
#include "capture/CameraCapture.h"
#include "engine/Engine.h"
#include "fakes/CountingSink.h"
#include "fakes/FakeVideoDeviceLayer.h"
#include "fakes/SyntheticCamera.h"
#include "output/PipeWireCamera.h"
#include "output/YuyvConversion.h"

namespace tavorix::testing {
namespace {

using namespace std::chrono_literals;

constexpr int width = 1920;
constexpr int height = 1080;
// Two bytes a pixel, 4147200 in all. The first factor is widened so that the product, and the file
// sizes and offsets computed from it, are 64-bit.
constexpr qint64 yuyvFrameSize = qint64(width) * height * 2;

// The YUYV our conversion makes of one colour (B, G, R).
struct Yuv {
    int y, u, v;
};
Yuv yuvOf(uint8_t b, uint8_t g, uint8_t r) {
    // YUYV shares one U and one V between two pixels, so the smallest picture to convert is two
    // equal pixels in one row: 8 bytes in, 4 bytes out.
    const uint8_t bgra[8] = {b, g, r, 255, b, g, r, 255};
    uint8_t yuyv[4] = {};
    YuyvConversion::convert(bgra, 8, yuyv, 4, 2, 1);
    // The bytes lie as Y0 U Y1 V. Y1 is left out because both pixels have the same colour.
    return {yuyv[0], yuyv[1], yuyv[3]};
}

// The synthetic camera's seven bars (B, G, R), and how many of them a picture shows: a bar is
// seen when `shows(x, yuv)` holds at two of three columns across it, of which the bright sweep
// can cover at most one.
template <typename Shows>
int barsSeen(const Shows& shows) {
    static constexpr uint8_t bars[7][3] = {{192, 192, 192}, {0, 192, 192}, {192, 192, 0},
                                           {0, 192, 0},     {192, 0, 192}, {0, 0, 192},
                                           {192, 0, 0}};
    int seen = 0;
    for (int bar = 0; bar < 7; ++bar) {
        const Yuv expected = yuvOf(bars[bar][0], bars[bar][1], bars[bar][2]);
        int matches = 0;
        for (int k = 1; k <= 3; ++k) {
            // The columns lie at a quarter, a half and three quarters of the bar, which is 274
            // pixels wide. Bar 1 starts at 274 and gives 342, 411 and 479; clearing the lowest bit
            // makes them 342, 410 and 478. An even x is the first pixel of a YUYV pair, so the
            // four bytes read from there are Y0 U Y1 V and not the halves of two pairs.
            const int x = (bar * width / 7 + k * (width / 7) / 4) & ~1;
            if (shows(x, expected))
                ++matches;
        }
        if (matches >= 2)
            ++seen;
    }
    return seen;
}

// Allows a small rounding difference in each component, as when a consumer's picture reached its
// layout by another conversion than the one yuvOf() uses.
bool near(int a, int b) {
    return std::abs(a - b) <= 3;
}

// How one YUYV picture of the synthetic camera reads back in its middle row: the bars, and the
// sweep.
struct PatternCheck {
    int barsSeen = 0;     // of 7
    int sweepPixels = 0;  // pixels of the middle row as bright as the sweep
};
PatternCheck checkPattern(const QByteArray& frame) {
    PatternCheck check;
    // A short or unreadable frame leaves both counts at zero, so the caller's expectations fail
    // and nothing is read past the end of the data.
    if (frame.size() < yuyvFrameSize)
        return check;
    const auto* row =
        reinterpret_cast<const uint8_t*>(frame.constData()) + (height / 2) * width * 2;
    check.barsSeen = barsSeen([row](int x, const Yuv& expected) {
        const uint8_t* pair = row + 2 * x;
        return near(pair[0], expected.y) && near(pair[2], expected.y) &&
               near(pair[1], expected.u) && near(pair[3], expected.v);
    });
    // Luma is each second byte of the row. The bars' channels go no higher than 192, while a pixel
    // has to reach a luma of 230 to count as sweep.
    for (int x = 0; x < width; ++x)
        check.sweepPixels += row[2 * x] >= 230 ? 1 : 0;
    return check;
}

// The bars of a 4:2:0 picture of that layout, at the middle rows of its luma and chroma planes.
int planarBarsSeen(const QByteArray& frame, const std::string& format) {
    // A 4:2:0 frame has a full luma plane and a quarter as many U and V samples each: 2073600 + 2
    // * 518400 = 3110400 bytes.
    if (frame.size() < qint64(width) * height * 3 / 2)
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame.constData());
    const uint8_t* luma = bytes + (height / 2) * width;
    const uint8_t* chroma = bytes + width * height;
    // Chroma has half the rows of luma, so luma row 540 goes with chroma row 270.
    const int chromaRow = height / 4;
    const auto chromaAt = [&](int x) -> std::pair<int, int> {
        if (format == "NV12") {
            // NV12 interleaves U and V, so a chroma row is as long as a luma row. Column 342 finds
            // its U at byte 342 and its V at 343.
            const uint8_t* row = chroma + chromaRow * width;
            return {row[2 * (x / 2)], row[2 * (x / 2) + 1]};
        }
        // Any other format is read as I420: the whole U plane of 960 by 540 samples, then the V
        // plane. Column 342 uses sample 171 of both.
        const uint8_t* u = chroma + chromaRow * (width / 2);
        const uint8_t* v = chroma + (width / 2) * (height / 2) + chromaRow * (width / 2);
        return {u[x / 2], v[x / 2]};
    };
    return barsSeen([&](int x, const Yuv& expected) {
        const auto [u, v] = chromaAt(x);
        return near(luma[x], expected.y) && near(u, expected.u) && near(v, expected.v);
    });
}

// Gives an empty array when the file cannot be opened or positioned, and fewer bytes than asked
// for when it ends early. The pattern checks above turn either into zero bars.
QByteArray readBytes(const std::string& path, qint64 offset, qint64 size) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.read(size);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Takes the value at rank p without interpolating. Of 60 sorted values, 0.5 picks index 30 and
    // 0.95 picks index 57; 1.0 would give 60, one past the end, and is held at 59, the largest.
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// An engine on the synthetic camera whose frames go to the PipeWire camera and to a stand-in
// for the loopback output, in a PipeWire of the test's own (started unless a test says not).
class PipeWireCameraTest : public ::testing::Test {
protected:
    void TearDown() override {
        // A test whose daemon did not start returns before startEngine(), and then there is
        // nothing to take down.
        if (!engine)
            return;
        // The callback writes to this fixture's members, so it is taken away before the shutdown.
        engine->setOnPipeWire(nullptr);
        engine->shutdown();
        // The synthetic camera was built on engine->camera(), so it has to stop and go while the
        // engine still exists.
        synthetic->stop();
        synthetic.reset();
        engine.reset();
    }

    void startEngine() {
        auto pipeWire = std::make_unique<PipeWireCamera>();
        // The plain pointers are taken before ownership moves on: the PipeWire camera goes into
        // the timed sink, and that into the engine's parts. They are for use only while the engine
        // lives.
        camera = pipeWire.get();
        auto timed = std::make_unique<TimedSink>(std::move(pipeWire));
        timedSink = timed.get();
        Engine::Parts parts;
        parts.output = std::make_unique<fakes::CountingSink>(loopback);
        parts.pipeWire = std::move(timed);
        CameraCapture::Parts cameraParts;
        cameraParts.devices = std::make_shared<fakes::FakeVideoDeviceLayer>();
        parts.camera = std::make_unique<CameraCapture>(std::move(cameraParts));
        engine = std::make_unique<Engine>(std::move(parts));
        // Set before the engine starts, so that the first publication is in the list too; the
        // restart test expects it at index 0.
        engine->setOnPipeWire([this](const std::optional<VirtualCameraTarget>& target) {
            MutexLock lock(reportsMutex);
            reports.push_back(target);
        });
        synthetic = std::make_unique<fakes::SyntheticCamera>(engine->camera());
        synthetic->start();
        engine->start();
        engine->setBroadcasting(true);
    }

    bool published() const { return camera->target().has_value(); }
    std::vector<std::optional<VirtualCameraTarget>> reported() {
        MutexLock lock(reportsMutex);
        return reports;
    }
    std::unique_ptr<GstConsumer> read(const std::vector<std::string>& tail) {
        // The source is told to link to the node named tavorix. The callers' tail begins with its
        // properties and goes on with the rest of the pipeline.
        std::vector<std::string> pipeline{"pipewiresrc", "target-object=tavorix"};
        pipeline.insert(pipeline.end(), tail.begin(), tail.end());
        // The number is raised for each consumer, so each has its own error log, and consumerLog()
        // reads that of the one started last.
        return GstConsumer::start(pipeline,
                                  pipewire.path("gst-" + std::to_string(++consumers) + ".log"));
    }
    std::string consumerLog() const {
        return readBytes(pipewire.path("gst-" + std::to_string(consumers) + ".log"), 0, 1 << 16)
            .toStdString();
    }

    PrivatePipeWire pipewire;
    fakes::CountingSink::Counts loopback;
    PipeWireCamera* camera = nullptr;
    TimedSink* timedSink = nullptr;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<fakes::SyntheticCamera> synthetic;
    Mutex reportsMutex;
    std::vector<std::optional<VirtualCameraTarget>> reports TAVORIX_GUARDED_BY(reportsMutex);
    int consumers = 0;
};

TEST_F(PipeWireCameraTest, GStreamerReceivesTheSyntheticPictureAt1080p) {
    ASSERT_TRUE(pipewire.start()) << pipewire.failure();
    startEngine();
    ASSERT_TRUE(PrivatePipeWire::waitFor([&] { return published(); }));
    const std::string frames = pipewire.path("frames.yuv");
    auto gst = read({"num-buffers=60", "!", "video/x-raw", "!", "identity", "silent=false", "!",
                     "filesink", "location=" + frames});
    ASSERT_TRUE(gst);
    // num-buffers makes the source end the stream by itself, so a status of 0 means that the whole
    // pipeline finished and the file is complete.
    ASSERT_EQ(gst->process().wait(PrivatePipeWire::bound), 0) << consumerLog();

    const auto arrivals = gst->arrivals();
    EXPECT_EQ(arrivals.size(), 60u);
    const std::string caps = gst->caps();
    EXPECT_NE(caps.find("format=(string)YUY2"), std::string::npos) << caps;
    EXPECT_NE(caps.find("width=(int)1920"), std::string::npos) << caps;
    EXPECT_NE(caps.find("height=(int)1080"), std::string::npos) << caps;
    ASSERT_EQ(QFileInfo(QString::fromStdString(frames)).size(), 60 * yuyvFrameSize);
    // The last of the 60 frames starts at 59 * 4147200. Checking that one shows that the picture
    // is still right after a run of frames, and that frame boundaries in the file have not
    // shifted.
    const PatternCheck check = checkPattern(readBytes(frames, 59 * yuyvFrameSize, yuyvFrameSize));
    EXPECT_EQ(check.barsSeen, 7);
    EXPECT_GE(check.sweepPixels, 40);

    // Measured, not asserted: the consumer's frame rate, and how long after its tick each frame
    // reached the consumer's output (the line it prints for the buffer).
    std::vector<double> latencies_ms;
    for (const auto& arrival : arrivals) {
        // The buffer's offset is the key that joins the two sides: the sink recorded when that
        // frame was ticked, the reader when its line arrived. Both are in seconds, hence the
        // factor of 1000.
        if (const auto tick = timedSink->tickTime(uint64_t(arrival.offset)))
            latencies_ms.push_back((arrival.at - *tick) * 1000);
    }
    if (arrivals.size() > 1) {
        // n arrivals enclose n - 1 intervals: 60 frames over a span of 2 seconds are 29.5 frames a
        // second. With fewer than two there is no span to divide by.
        const double span = arrivals.back().at - arrivals.front().at;
        std::printf(
            "gstreamer consumer: %zu frames, %.2f fps, latency median %.2f ms, p95 %.2f "
            "ms, max %.2f ms\n",
            arrivals.size(), double(arrivals.size() - 1) / span, percentile(latencies_ms, 0.5),
            percentile(latencies_ms, 0.95), percentile(latencies_ms, 1.0));
    }
    // Holds only if each arrival's offset was found among the ticks, that is, if the sequence
    // numbers came through PipeWire unchanged.
    EXPECT_EQ(latencies_ms.size(), arrivals.size());
}

class PlanarFormatTest : public PipeWireCameraTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(PlanarFormatTest, AConsumerThatAsksForItGetsThePictureInThatLayout) {
    const std::string format = GetParam();
    ASSERT_TRUE(pipewire.start()) << pipewire.failure();
    startEngine();
    ASSERT_TRUE(PrivatePipeWire::waitFor([&] { return published(); }));
    const std::string frames = pipewire.path("frames.yuv");
    // The caps filter lets the source agree on this format only, and no converter stands in the
    // pipeline, so the layout has to come from the PipeWire side.
    auto gst = read({"num-buffers=5", "!", "video/x-raw,format=" + format, "!", "identity",
                     "silent=false", "!", "filesink", "location=" + frames});
    ASSERT_TRUE(gst);
    ASSERT_EQ(gst->process().wait(PrivatePipeWire::bound), 0) << consumerLog();
    EXPECT_NE(gst->caps().find("format=(string)" + format), std::string::npos) << gst->caps();
    const qint64 frameSize = qint64(width) * height * 3 / 2;
    ASSERT_EQ(QFileInfo(QString::fromStdString(frames)).size(), 5 * frameSize);
    // The fifth frame, at 4 * 3110400 bytes. The size check before it rules out a file in the
    // larger YUYV layout.
    EXPECT_EQ(planarBarsSeen(readBytes(frames, 4 * frameSize, frameSize), format), 7);
}

INSTANTIATE_TEST_SUITE_P(Formats, PlanarFormatTest, ::testing::Values("NV12", "I420"));

TEST_F(PipeWireCameraTest, FFmpegThroughPwV4l2ListsAndReadsTheNodeInYuyv) {
    ASSERT_TRUE(pipewire.start()) << pipewire.failure();
    startEngine();
    ASSERT_TRUE(PrivatePipeWire::waitFor([&] { return published(); }));

    int status = -1;
    // run() collects standard output and standard error together, which matters here because
    // FFmpeg prints the format list to standard error. Only the text of this run is checked, not
    // its exit status.
    const auto listing = pipewire.run({"pw-v4l2", "ffmpeg", "-hide_banner", "-f", "v4l2",
                                       "-list_formats", "all", "-i", "/dev/video0"},
                                      &status);
    ASSERT_TRUE(listing);
    EXPECT_NE(listing->find("yuyv422"), std::string::npos) << *listing;
    EXPECT_NE(listing->find("1920x1080"), std::string::npos) << *listing;

    const std::string movie = pipewire.path("ffmpeg.yuv");
    const auto reading =
        pipewire.run({"pw-v4l2", "ffmpeg", "-hide_banner", "-f", "v4l2", "-input_format", "yuyv422",
                      "-video_size", "1920x1080", "-i", "/dev/video0", "-frames:v", "10", "-f",
                      "rawvideo", "-y", movie},
                     &status);
    ASSERT_TRUE(reading);
    ASSERT_EQ(status, 0) << *reading;
    ASSERT_EQ(QFileInfo(QString::fromStdString(movie)).size(), 10 * yuyvFrameSize) << *reading;
    // The tenth frame, compared with the same bars and sweep as the GStreamer picture.
    const PatternCheck check = checkPattern(readBytes(movie, 9 * yuyvFrameSize, yuyvFrameSize));
    EXPECT_EQ(check.barsSeen, 7);
    EXPECT_GE(check.sweepPixels, 40);
}

TEST_F(PipeWireCameraTest, AConsumerThatStopsReadingCostsFramesNotTicks) {
    ASSERT_TRUE(pipewire.start()) << pipewire.failure();
    startEngine();
    ASSERT_TRUE(PrivatePipeWire::waitFor([&] { return published(); }));
    auto gst = read({"!", "video/x-raw", "!", "identity", "silent=false", "!", "fakesink"});
    ASSERT_TRUE(gst);
    // Waits until buffers are flowing, so that the stop hits a stream in progress and not one
    // still being negotiated.
    ASSERT_TRUE(PrivatePipeWire::waitFor([&] { return gst->count() >= 30; })) << consumerLog();

    const Engine::Counters before = engine->counters();
    const long loopbackBefore = loopback.frames;
    gst->process().signal(SIGSTOP);
    // Were a send to wait for a buffer, the ticks would stop with the consumer; they go on for
    // three seconds' worth. How many frames find no free buffer is PipeWire's to decide (it
    // goes on with the graph without the stopped consumer and reuses most of its buffers), so
    // the drops are reported, and their counting is held by the engine's delivery tests.
    const bool ticking = PrivatePipeWire::waitFor([&] {
        return engine->counters().ticks >= before.ticks + 90 &&
               loopback.frames >= loopbackBefore + 90;
    });
    // Read before the consumer is continued, so the differences cover the stopped stretch only.
    const Engine::Counters after = engine->counters();
    // Sent before the assertion, so the consumer goes on whether or not the ticks did.
    gst->process().signal(SIGCONT);
    ASSERT_TRUE(ticking) << "the engine stalled with its PipeWire consumer";
    std::printf(
        "stopped consumer: %llu ticks, %llu frames dropped, %llu ticks skipped, longest "
        "interval at the loopback stand-in %.1f ms\n",
        static_cast<unsigned long long>(after.ticks - before.ticks),
        static_cast<unsigned long long>(after.pipeWireDropped - before.pipeWireDropped),
        static_cast<unsigned long long>(after.skippedTicks - before.skippedTicks),
        double(loopback.longestIntervalUs.load()) / 1000.0);
}

TEST_F(PipeWireCameraTest, AfterPipeWireIsKilledAndRestartedTheCameraIsPublishedAgain) {
    ASSERT_TRUE(pipewire.start()) << pipewire.failure();
    startEngine();
    // The engine has told its owner each time before anything changes.
    ASSERT_TRUE(PrivatePipeWire::waitFor([&] { return reported().size() == 1; }));

    pipewire.kill();
    ASSERT_TRUE(PrivatePipeWire::waitFor([&] { return reported().size() == 2; }));
    const Engine::Counters down = engine->counters();
    const long loopbackDown = loopback.frames;
    // While there is no daemon the engine and the loopback output go on.
    ASSERT_TRUE(PrivatePipeWire::waitFor([&] { return loopback.frames >= loopbackDown + 30; }));

    ASSERT_TRUE(pipewire.start()) << pipewire.failure();
    ASSERT_TRUE(PrivatePipeWire::waitFor([&] { return published(); }));
    // start() returns only once the session manager is ready, so this time includes that wait and
    // is an upper bound.
    const auto republished_ms = std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - pipewire.answeredAt())
                                    .count();
    const Engine::Counters up = engine->counters();
    EXPECT_GE(up.ticks, down.ticks + 30);

    auto gst = read(
        {"num-buffers=10", "!", "video/x-raw", "!", "identity", "silent=false", "!", "fakesink"});
    ASSERT_TRUE(gst);
    ASSERT_EQ(gst->process().wait(PrivatePipeWire::bound), 0) << consumerLog();
    EXPECT_EQ(gst->count(), 10u);

    // published() asks the camera itself, while the report comes through the engine's callback and
    // may follow later, so it gets a wait of its own.
    ASSERT_TRUE(PrivatePipeWire::waitFor([&] { return reported().size() >= 3; }));
    const auto told = reported();
    // The owner hears of the node, of its loss and of its return, in that order.
    EXPECT_EQ(told[0], PipeWireCamera::node);
    EXPECT_EQ(told[1], std::nullopt);
    EXPECT_EQ(told[2], PipeWireCamera::node);
    std::printf(
        "restart: published again %.0f ms after the new daemon made its socket (polled "
        "every 20 ms); %llu ticks skipped over the whole outage\n",
        republished_ms, static_cast<unsigned long long>(up.skippedTicks - down.skippedTicks));
}

TEST_F(PipeWireCameraTest, WithoutPipeWireNothingIsPublishedAndTheEngineRunsAsBefore) {
    // The daemon is not started, but the fixture has already pointed the runtime directory at an
    // empty one of its own, so a daemon of the desktop session is not found either.
    startEngine();
    ASSERT_TRUE(PrivatePipeWire::waitFor([&] { return loopback.frames >= 90; }));
    EXPECT_FALSE(published());
    EXPECT_TRUE(reported().empty());
    const Engine::Counters counters = engine->counters();
    // With no daemon, frames count as neither sent nor dropped on the PipeWire side.
    EXPECT_EQ(counters.pipeWireFrames, 0u);
    EXPECT_EQ(counters.pipeWireDropped, 0u);
    EXPECT_EQ(counters.droppedFrames, 0u);
}

}  // namespace
}  // namespace tavorix::testing
