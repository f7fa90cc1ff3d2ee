#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <random>
#include <thread>

#include "base/MediaClock.h"
#include "base/SampleBuffer.h"
#include "base/SerialQueue.h"
#include "capture/ClipRecorder.h"
#include "imaging/exec/FrameRenderer.h"
#include "playback/FFmpegMovie.h"
#include "playback/FFmpegMovieReader.h"
#include "playback/FFmpegMovieWriter.h"
#include "playback/LoopPlayer.h"
#include "playback/VideoBackdrop.h"

namespace tavorix {
namespace {

constexpr int width = 1920;
constexpr int height = 1080;

// Camera-like frames: a room of still coloured shapes, a person-sized bright disc moving
// across it, and faint sensor noise that changes from frame to frame.
std::vector<PixelBuffer> cameraLikeFrames(int count) {
    std::minstd_rand random(7);
    std::vector<uint8_t> room(std::size_t(width) * height * 3);
    for (int block = 0; block < 400; ++block) {
        const int x0 = int(random() % width);
        const int y0 = int(random() % height);
        const int w = 20 + int(random() % 200);
        const int h = 20 + int(random() % 200);
        const uint8_t colour[3] = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
        for (int y = y0; y < std::min(height, y0 + h); ++y) {
            for (int x = x0; x < std::min(width, x0 + w); ++x) {
                for (int c = 0; c < 3; ++c)
                    room[(std::size_t(y) * width + x) * 3 + c] = colour[c];
            }
        }
    }
    std::vector<PixelBuffer> frames;
    for (int n = 0; n < count; ++n) {
        PixelBuffer frame = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
        const int cx = 700 + n * 24;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = frame.row(y);
            for (int x = 0; x < width; ++x) {
                const int dx = x - cx;
                const int dy = y - 600;
                const bool person = dx * dx + dy * dy < 300 * 300;
                const int noise = int(random() % 5) - 2;
                for (int c = 0; c < 3; ++c) {
                    const int base = person ? 150 + (dx + dy) / 8 + c * 20
                                            : room[(std::size_t(y) * width + x) * 3 + c];
                    row[4 * x + c] = uint8_t(std::clamp(base + noise, 0, 255));
                }
                row[4 * x + 3] = 255;
            }
        }
        frames.push_back(frame);
    }
    return frames;
}

const std::vector<PixelBuffer>& sourceFrames() {
    static const std::vector<PixelBuffer> frames = cameraLikeFrames(8);
    return frames;
}

constexpr const char* presets[] = {"ultrafast", "superfast", "veryfast", "faster"};

// A 1080p clip of four seconds encoded as the recorder encodes (with the preset given), made
// once per preset.
QString clipPath(int preset) {
    static std::map<int, QString> made;
    auto& path = made[preset];
    if (!path.isEmpty())
        return path;
    path = QDir::temp().filePath(QString("tavorix-bench-clip-%1.mov").arg(presets[preset]));
    MovieWriter::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.averageBitRate = ClipRecorder::bitRate(width, height);
    settings.sessionStart = MediaTime::make(0, 30);
    settings.preset = presets[preset];
    auto writer = *FFmpegMovieWriter::create(path, settings);
    for (int i = 0; i < 120; ++i) {
        writer->append(sourceFrames()[std::size_t(i) % sourceFrames().size()],
                       MediaTime::make(i, 30));
    }
    writer->finish(MediaTime::make(120, 30));
    return path;
}

// Decoding one 1080p frame to BGRA (straight into a pooled buffer), without the player.
void BM_DecodeFrame1080p(benchmark::State& state) {
    const int threads = int(state.range(0));
    const QString clip = clipPath(int(state.range(1)));
    state.SetLabel(presets[state.range(1)]);
    auto reader = *FFmpegMovieReader::open(clip, {threads, std::nullopt});
    for (auto _ : state) {
        auto frame = reader->next();
        if (!frame) {
            state.PauseTiming();
            reader = *FFmpegMovieReader::open(clip, {threads, std::nullopt});
            state.ResumeTiming();
            frame = reader->next();
        }
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_DecodeFrame1080p)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// Serves one picture per 1/30 s of the clip's time for three whole loops, seams included, at
// the engine's pace (the wait for the next tick is not timed, so work that the player hands to
// its loading queue runs there as it would between ticks). Reports the median and the largest
// time of one request.
template <typename Serve>
void serveThreeLoops(benchmark::State& state, double period, double start, Serve serve) {
    constexpr double tick = 1.0 / 30;
    const int requests = int(std::ceil(3 * period / tick)) + 1;
    std::vector<double> times;
    for (auto _ : state) {
        times.clear();
        auto deadline = std::chrono::steady_clock::now();
        for (int n = 1; n <= requests; ++n) {
            deadline += std::chrono::microseconds(33'333);
            std::this_thread::sleep_until(deadline);
            const auto begin = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(serve(start + n * tick));
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
            times.push_back(took.count());
        }
        double total = 0;
        for (const double time : times)
            total += time;
        state.SetIterationTime(total);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1000;
    state.counters["max_ms"] = times.back() * 1000;
    state.counters["requests"] = double(times.size());
}

// The loop player serving a 1080p clip with a 0.5 s fade: each request decodes the frame due
// (two during the fade) and hands out its image.
void BM_LoopPlayerServe1080p(benchmark::State& state) {
    const int threads = int(state.range(0));
    state.SetLabel(presets[state.range(1)]);
    auto movie = *FFmpegMovie::open(clipPath(int(state.range(1))), threads);
    auto player = *LoopPlayer::open(movie, 0.5, [] { return 0.0; });
    serveThreeLoops(state, player->period(), 0, [&](double t) { return player->image(t); });
}
BENCHMARK(BM_LoopPlayerServe1080p)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A video backdrop serving a 1080p video: the loop player's work plus the recipe of fill,
// framing and softening (rendered later by its user).
void BM_VideoBackdropServe1080p(benchmark::State& state) {
    auto movie = *FFmpegMovie::open(clipPath(0), 1);
    auto player = *LoopPlayer::open(movie, 0.5, [] { return 100.0; });
    const double period = player->period();
    VideoBackdrop backdrop(std::move(player), 0.5, Framing(1.5, 0.2, 0));
    serveThreeLoops(state, period, 100, [&](double t) { return backdrop.image(t); });
}
BENCHMARK(BM_VideoBackdropServe1080p)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same, with the picture rendered into a 1080p output buffer as the engine does.
void BM_LoopPlayerServeAndRender1080p(benchmark::State& state) {
    auto movie = *FFmpegMovie::open(clipPath(0), 1);
    auto player = *LoopPlayer::open(movie, 0.5, [] { return 0.0; });
    FrameRenderer renderer(Size{width, height});
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 30;
        auto image = player->image(t);
        benchmark::DoNotOptimize(renderer.render(*image));
    }
}
BENCHMARK(BM_LoopPlayerServeAndRender1080p)->Unit(benchmark::kMillisecond);

// Encoding one 1080p frame at 10 Mbit/s on one thread, per x264 preset (zero latency):
// BGRA → YUV conversion, encoding and writing.
void BM_EncodeFrame1080p(benchmark::State& state) {
    const char* preset = presets[state.range(0)];
    state.SetLabel(preset);
    const QString file = QDir::temp().filePath("tavorix-bench-encode.mov");
    MovieWriter::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.averageBitRate = ClipRecorder::bitRate(width, height);
    settings.sessionStart = MediaTime::make(0, 30);
    settings.preset = preset;
    settings.threads = 1;
    auto writer = *FFmpegMovieWriter::create(file, settings);
    int64_t n = 0;
    for (auto _ : state) {
        writer->append(sourceFrames()[std::size_t(n) % sourceFrames().size()],
                       MediaTime::make(n, 30));
        ++n;
    }
    writer->finish(MediaTime::make(n, 30));
    QFile::remove(file);
}
BENCHMARK(BM_EncodeFrame1080p)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Ten seconds of 1080p at 30 frames a second handed to a recorder in real time, as the capture
// queue does; counts the frames the recorder had to drop.
void BM_RecorderRealTime1080p(benchmark::State& state) {
    constexpr int seconds = 10;
    const QString file = QDir::temp().filePath("tavorix-bench-record.mov");
    const auto& frames = sourceFrames();
    for (auto _ : state) {
        std::promise<ClipRecorder::Result> outcome;
        SerialQueue capture("hu.tavorix.Tavorix.capture");
        auto recorder = std::make_unique<ClipRecorder>(
            file, 60, [&outcome](ClipRecorder::Result result) { outcome.set_value(result); });
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < seconds * 30; ++n) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1'000'000 / 30));
            const auto sample =
                *SampleBuffer::make(frames[std::size_t(n) % frames.size()], MediaClock::hostTime());
            capture.post([&recorder, sample] { recorder->append(sample); });
        }
        capture.sync([&recorder] { recorder->finish(); });
        const auto result = outcome.get_future().get();
        state.counters["frames"] = seconds * 30;
        state.counters["dropped"] = double(recorder->droppedFrames());
        state.counters["saved"] = result ? 1 : 0;
        recorder.reset();
    }
    QFile::remove(file);
}
BENCHMARK(BM_RecorderRealTime1080p)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tavorix
