/*
 * Measures seconds from its own creation and turns waits into single-shot Qt timers bound to a
 * context object.
 */
#include "model/ModelClock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cmath>

namespace tavorix {

namespace {

class SystemModelClock final : public ModelClock {
public:
    SystemModelClock() { timer_.start(); }
    double now() const override { return double(timer_.nsecsElapsed()) / 1e9; }
    void after(double seconds, QObject* context, std::function<void()> work) override {
        // Negative waits become 0, and fractions round to the nearest millisecond: 0.0126 s gives
        // 13.
        const int ms = int(std::lround(std::max(0.0, seconds) * 1000));
        QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(work));
    }

private:
    QElapsedTimer timer_;
};

}  // namespace

std::shared_ptr<ModelClock> ModelClock::system() {
    return std::make_shared<SystemModelClock>();
}

}  // namespace tavorix
