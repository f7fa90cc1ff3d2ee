#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"
#include "base/TickTimer.h"
#include "imaging/PictureSource.h"
#include "output/FrameSink.h"
#include "vision/PersonSegmentation.h"

namespace tavorix::testing {

// A clock the test sets by hand.
struct ManualClock {
    std::shared_ptr<std::atomic<double>> seconds = std::make_shared<std::atomic<double>>(100.0);
    void set(double s) { seconds->store(s); }
    void advance(double s) { seconds->store(seconds->load() + s); }
    std::function<double()> source() const {
        auto s = seconds;
        return [s] { return s->load(); };
    }
};

// A timer that fires only when the test says so; `fire` runs the handler on its queue and
// waits for it.
class ManualTimer : public TickTimer {
public:
    struct Control {
        SerialQueue* queue = nullptr;
        std::function<void()> handler;
        bool running = false;
        int created = 0;
        void fire() {
            if (running)
                queue->sync(handler);
        }
    };

    explicit ManualTimer(std::shared_ptr<Control> control) : control_(std::move(control)) {}
    void start() override { control_->running = true; }
    void cancel() override { control_->running = false; }

    static Factory factory(const std::shared_ptr<Control>& control) {
        return [control](SerialQueue& queue, double, double, std::function<void()> handler) {
            control->queue = &queue;
            control->handler = std::move(handler);
            ++control->created;
            return std::unique_ptr<TickTimer>(new ManualTimer(control));
        };
    }

private:
    std::shared_ptr<Control> control_;
};

// A virtual camera that records what it is given.
class FakeSink : public FrameSink {
public:
    struct State {
        bool deviceExists = true;
        int connects = 0;
        int disconnects = 0;
        std::vector<SampleBuffer> sent;
        std::optional<VirtualCameraTarget> target;
    };

    explicit FakeSink(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool connect() override {
        if (state_->target)
            return true;
        ++state_->connects;
        if (state_->deviceExists)
            state_->target = VirtualCameraTarget{"Tavorix", "Tavorix"};
        return state_->target.has_value();
    }
    bool send(const SampleBuffer& sample) override {
        if (!state_->target)
            return false;
        state_->sent.push_back(sample);
        return true;
    }
    void disconnect() override {
        if (!state_->target)
            return;
        ++state_->disconnects;
        state_->target.reset();
    }
    std::optional<VirtualCameraTarget> target() const override { return state_->target; }

private:
    std::shared_ptr<State> state_;
};

// A loop source whose pictures the test hands out one by one; none when it has none.
class FakeLoop : public PictureSource {
public:
    std::optional<Image> image(double now) override {
        std::lock_guard lock(mutex);
        asked.push_back(now);
        if (pictures.empty())
            return keepLast ? last : std::nullopt;
        last = pictures.front();
        pictures.erase(pictures.begin());
        return last;
    }
    std::mutex mutex;
    std::vector<Image> pictures;
    std::optional<Image> last;
    bool keepLast = true;
    std::vector<double> asked;
};

// A segmentation that answers with a fixed mask (or fails) and counts its calls.
class FakeSegmentation : public PersonSegmentation {
public:
    explicit FakeSegmentation(std::shared_ptr<std::atomic<int>> calls,
                              std::optional<PixelBuffer> mask)
        : calls_(std::move(calls)), mask_(std::move(mask)) {}
    std::optional<PixelBuffer> personMask(const PixelBuffer&) override {
        ++*calls_;
        return mask_;
    }

private:
    std::shared_ptr<std::atomic<int>> calls_;
    std::optional<PixelBuffer> mask_;
};

// A solid BGRA buffer.
PixelBuffer solidBuffer(int width, int height, uint8_t b, uint8_t g, uint8_t r);
// A one-channel mask: 255 inside the rectangle (top-left origin, in mask pixels), 0 elsewhere.
PixelBuffer rectangleMask(int width, int height, int x0, int y0, int x1, int y1);
// BGRA of the pixel at column x, row y (row 0 at the top).
struct Bgra {
    int b, g, r, a;
    friend bool operator==(const Bgra&, const Bgra&) = default;
};
Bgra pixelAt(const PixelBuffer& buffer, int x, int y);

}  // namespace tavorix::testing
