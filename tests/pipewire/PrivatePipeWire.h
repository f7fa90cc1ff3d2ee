#pragma once

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "ChildProcess.h"

namespace tavorix::testing {

// A PipeWire of the test's own: a session bus from dbus-run-session, then pipewire and
// wireplumber on it, all in a private XDG_RUNTIME_DIR that this process also takes as its own
// (so that the PipeWire camera and every consumer started here find this daemon and no other).
// Thread: the test's.
class PrivatePipeWire {
public:
    // How long anything here is waited for: far more than it takes on a loaded machine.
    static constexpr std::chrono::seconds bound{60};

    PrivatePipeWire();
    ~PrivatePipeWire();

    // Starts the bus (once), pipewire and wireplumber, and waits until the session manager is
    // ready; false, with the reason in `failure`, when that does not happen within `bound`.
    bool start();
    // Kills pipewire (wireplumber then ends by itself) and waits until both are gone.
    void kill();
    const std::string& runtimeDirectory() const { return runtime_; }
    // When the last start's daemon made its socket: from then on it answers.
    std::chrono::steady_clock::time_point answeredAt() const { return answeredAt_; }
    const std::string& failure() const { return failure_; }
    // A file in the private folder.
    std::string path(const std::string& name) const { return runtime_ + "/" + name; }

    // Polls `condition` until it holds; false when it still does not after `within`.
    static bool waitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds within = bound);
    // Runs a program to its end (at most `bound`), its standard output and error in one string;
    // none when it could not be run or did not end.
    std::optional<std::string> run(const std::vector<std::string>& argv, int* status = nullptr);

private:
    bool startBus();
    bool fail(const std::string& reason);

    QTemporaryDir directory_;
    std::string runtime_;
    std::string failure_;
    std::optional<ChildProcess> bus_;
    std::optional<ChildProcess> pipewire_;
    std::optional<ChildProcess> wireplumber_;
    int starts_ = 0;
    int runs_ = 0;
    std::chrono::steady_clock::time_point answeredAt_;
};

}  // namespace tavorix::testing
