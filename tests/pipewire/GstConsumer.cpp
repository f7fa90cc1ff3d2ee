/*
 * Runs a gst-launch-1.0 pipeline as a child and turns the text it prints into data. start() joins
 * the child's standard output to a pipe, and a reader thread parses it line by line until the
 * input ends, filling the arrivals and the caps under the mutex. The getters copy them out under
 * the same mutex, so a test can poll while the pipeline runs.
 */
#include "GstConsumer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tavorix::testing {

namespace {

double monotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace

std::unique_ptr<GstConsumer> GstConsumer::start(const std::vector<std::string>& pipeline,
                                                const std::string& errorLog) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    std::vector<std::string> argv{"gst-launch-1.0", "-v"};
    argv.insert(argv.end(), pipeline.begin(), pipeline.end());
    auto process = ChildProcess::start(argv, {{}, fds[1]}, {errorLog, -1});
    // The child has its own copy of the write end. Were this one kept open, the reader would see
    // no end of input and the destructor's join would hang.
    close(fds[1]);
    if (!process) {
        close(fds[0]);
        return nullptr;
    }
    std::unique_ptr<GstConsumer> consumer(new GstConsumer());
    consumer->process_ = std::move(process);
    consumer->reader_ = std::thread([c = consumer.get(), fd = fds[0]] { c->read(fd); });
    return consumer;
}

GstConsumer::~GstConsumer() {
    process_.reset();  // ends it, which ends the reader's input
    if (reader_.joinable())
        reader_.join();
}

void GstConsumer::read(int fd) {
    FILE* input = fdopen(fd, "r");
    if (!input) {
        close(fd);
        return;
    }
    char* line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, input) >= 0) {
        // Taken before the lock, so that waiting for a getter does not count as latency.
        const double at = monotonicNow();
        const std::string text(line);
        MutexLock lock(mutex_);
        if (text.find("last-message = chain") != std::string::npos) {
            // The 8 added below skips "offset: ", and strtol stops at the first character that is
            // no digit: "offset: 42, " gives 42.
            const auto position = text.find("offset: ");
            const long offset = position == std::string::npos
                                    ? -1
                                    : std::strtol(text.c_str() + position + 8, nullptr, 10);
            arrivals_.push_back({offset, at});
        } else if (caps_.empty() && text.find("caps = video/x-raw") != std::string::npos) {
            caps_ = text;
        }
    }
    free(line);
    fclose(input);
}

std::vector<GstConsumer::Arrival> GstConsumer::arrivals() {
    MutexLock lock(mutex_);
    return arrivals_;
}

std::size_t GstConsumer::count() {
    MutexLock lock(mutex_);
    return arrivals_.size();
}

std::string GstConsumer::caps() {
    MutexLock lock(mutex_);
    return caps_;
}

}  // namespace tavorix::testing
