/*
 * Starts a program with posix_spawnp, polls for its end and kills it when its owner goes. start()
 * lays out the child's descriptors and hands back an object that owns the pid. wait() reaps the
 * child and keeps its status; from then on signal() and the destructor leave the pid alone, since
 * the kernel may have given the number to another process.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace tavorix::testing {

namespace {

int statusOf(int raw) {
    // waitpid is called without WUNTRACED here, so a child that has not exited was ended by a
    // signal: SIGKILL, 9, reads as 137.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

void redirect(posix_spawn_file_actions_t& actions, const ChildProcess::Output& output, int fd) {
    if (output.fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, output.fd, fd);
    else if (!output.path.empty())
        posix_spawn_file_actions_addopen(&actions, fd, output.path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
}

}  // namespace

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                const Output& out, const Output& err) {
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    // posix_spawnp reads the array up to this null. The strings still belong to argv, which
    // outlives the call.
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    redirect(actions, out, 1);
    redirect(actions, err, 2);
    pid_t pid = -1;
    const int result =
        posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return std::nullopt;
    return ChildProcess(pid);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_), status_(other.status_) {
    // The emptied object no longer owns the child, so its destructor neither kills nor reaps it.
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        this->~ChildProcess();
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int raw = 0;
        waitpid(pid_, &raw, 0);
    }
}

void ChildProcess::signal(int number) const {
    if (pid_ > 0 && !status_)
        ::kill(pid_, number);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!status_) {
        int raw = 0;
        // Asked at least once even with a bound of zero, which running() relies on. WNOHANG gives
        // 0 while the child lives.
        const pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            status_ = statusOf(raw);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

bool ChildProcess::running() {
    return !wait(std::chrono::milliseconds(0));
}

}  // namespace tavorix::testing
