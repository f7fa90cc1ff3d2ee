#pragma once

#include <optional>

namespace tavorix {

// Notices a camera stream that gives no good frame any more, though the camera is still
// there: the stream stopped (an error event, a broken queue) or every frame is corrupt. After
// `timeout_s` without a good frame it asks for one restart of the stream; when another
// `timeout_s` passes still without one, it asks once to tell the user. A good frame starts
// it over.
// Queue: owned by its camera's queue; times are that camera's clock in seconds.
class StreamWatchdog {
public:
    enum class Action { none, restart, report };
    static constexpr double timeout_s = 2.0;

    // Watching begins (the stream was started by the user's choice).
    void start(double now);
    // Watching ends (the stream was stopped on purpose).
    void stop();
    void goodFrame(double now);
    // What to do now; each restart or report is asked for once.
    Action check(double now);

    bool isWatching() const { return since_.has_value(); }

private:
    std::optional<double> since_;  // the last good frame, or the start
    bool restarted_ = false;
    bool reported_ = false;
};

}  // namespace tavorix
