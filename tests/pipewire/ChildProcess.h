#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tavorix::testing {

// A program the tests start, in this process's environment, with its standard output and error
// going to the files or descriptor given (none: /dev/null). Ended with SIGKILL when it goes.
// Thread: the test's.
class ChildProcess {
public:
    struct Output {
        std::string path;  // written from the start, or
        int fd = -1;       // handed over as it is
    };

    // None when the program cannot be started.
    static std::optional<ChildProcess> start(const std::vector<std::string>& argv,
                                             const Output& out, const Output& err);
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    void signal(int number) const;
    // Its exit status once it has ended within `bound`; none while it still runs. A death by a
    // signal reads as 128 + the signal.
    std::optional<int> wait(std::chrono::milliseconds bound);
    bool running();

private:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace tavorix::testing
