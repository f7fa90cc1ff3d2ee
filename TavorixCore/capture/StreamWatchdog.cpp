#include "capture/StreamWatchdog.h"

namespace tavorix {

void StreamWatchdog::start(double now) {
    since_ = now;
    restarted_ = false;
    reported_ = false;
}

void StreamWatchdog::stop() {
    since_.reset();
}

void StreamWatchdog::goodFrame(double now) {
    if (since_)
        start(now);
}

StreamWatchdog::Action StreamWatchdog::check(double now) {
    if (!since_ || reported_ || now - *since_ < timeout_s)
        return Action::none;
    since_ = now;
    if (!restarted_) {
        restarted_ = true;
        return Action::restart;
    }
    reported_ = true;
    return Action::report;
}

}  // namespace tavorix
