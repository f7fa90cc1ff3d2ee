/*
 * Gives a test its own PipeWire: a session bus, the daemon and WirePlumber, all living in a
 * temporary runtime directory. The constructor changes this process's environment, which both the
 * code under test and the children inherit, so the object has to exist before either connects.
 * start() brings up the bus once, then the daemon, then the session manager, and waits for a sign
 * of life from each. kill() ends the last two but keeps the bus, so start() can be called again.
 */
#include "PrivatePipeWire.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace tavorix::testing {

namespace {

std::string readAll(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

PrivatePipeWire::PrivatePipeWire() : runtime_(directory_.path().toStdString()) {
    chmod(runtime_.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    // These two would override the runtime directory set above or name another daemon, and the bus
    // address would lead to the desktop's own session.
    unsetenv("PIPEWIRE_RUNTIME_DIR");
    unsetenv("PIPEWIRE_REMOTE");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

PrivatePipeWire::~PrivatePipeWire() {
    // The session manager is a client of the daemon, so it goes first.
    wireplumber_.reset();
    pipewire_.reset();
    // The bus ends with the command it runs, and takes its daemon with it.
    const std::string command = readAll(path("bus-command"));
    if (bus_ && !command.empty()) {
        ::kill(pid_t(std::atol(command.c_str())), SIGTERM);
        bus_->wait(bound);
    }
    bus_.reset();
}

bool PrivatePipeWire::fail(const std::string& reason) {
    failure_ = reason;
    return false;
}

bool PrivatePipeWire::waitFor(const std::function<bool()>& condition,
                              std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!condition()) {
        // Looked at only after the condition has failed, so the condition is tried at least once,
        // whatever the bound.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::optional<std::string> PrivatePipeWire::run(const std::vector<std::string>& argv, int* status) {
    const std::string name = path("run-" + std::to_string(++runs_) + ".txt");
    // One open file serves both outputs of the child, so they share a position and neither
    // overwrites the other.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    auto child = ChildProcess::start(argv, {{}, fd}, {{}, fd});
    close(fd);
    std::optional<int> ended;
    if (child)
        ended = child->wait(bound);
    const std::string text = readAll(name);
    unlink(name.c_str());
    // None covers a program that did not start and one that outlived the bound; the latter is
    // killed as child goes out of scope. A non-zero exit still returns its text.
    if (!ended)
        return std::nullopt;
    if (status)
        *status = *ended;
    return text;
}

bool PrivatePipeWire::startBus() {
    // The bus's address is written where this process can read it, and the process id of the
    // command the bus lives as long as.
    const std::string addressFile = path("bus-address");
    // In sh -c the first extra argument is $0, the address file, and the second is $1. The process
    // id is written first and the address is renamed into place, so once the address file exists
    // both are complete. exec keeps the shell's process id for sleep, so the number stays right
    // for the destructor's SIGTERM.
    bus_ = ChildProcess::start({"dbus-run-session", "--", "sh", "-c",
                                "echo $$ > \"$1\" && "
                                "printf %s \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0.new\" && "
                                "mv \"$0.new\" \"$0\" && exec sleep 100000",
                                addressFile, path("bus-command")},
                               {}, {path("bus.log"), -1});
    if (!bus_)
        return fail("dbus-run-session cannot be started");
    if (!waitFor([&] { return QFile::exists(QString::fromStdString(addressFile)); }))
        return fail("the session bus did not start");
    setenv("DBUS_SESSION_BUS_ADDRESS", readAll(addressFile).c_str(), 1);
    return true;
}

bool PrivatePipeWire::start() {
    if (!bus_ && !startBus())
        return false;
    ++starts_;
    const std::string suffix = std::to_string(starts_) + ".log";
    const std::string socket = path("pipewire-0");
    pipewire_ = ChildProcess::start({"pipewire"}, {}, {path("pipewire-" + suffix), -1});
    if (!pipewire_)
        return fail("pipewire cannot be started");
    // The file counts as the new daemon's only because kill() removes the old one; a leftover
    // would end this wait at once.
    if (!waitFor([&] { return QFile::exists(QString::fromStdString(socket)); }))
        return fail("pipewire made no socket: " + readAll(path("pipewire-" + suffix)));
    answeredAt_ = std::chrono::steady_clock::now();
    wireplumber_ = ChildProcess::start({"wireplumber"}, {}, {path("wireplumber-" + suffix), -1});
    if (!wireplumber_)
        return fail("wireplumber cannot be started");
    // The session manager is ready once it has made the default metadata.
    const bool ready = waitFor([this] {
        int status = -1;
        // A failed pw-cli is just one more "not yet", and the next poll asks again.
        const auto text = run({"pw-cli", "ls", "Metadata"}, &status);
        return text && text->find("metadata.name = \"default\"") != std::string::npos;
    });
    return ready ||
           fail("wireplumber did not get ready: " + readAll(path("wireplumber-" + suffix)));
}

void PrivatePipeWire::kill() {
    if (pipewire_) {
        pipewire_->signal(SIGKILL);
        pipewire_->wait(bound);
    }
    // WirePlumber gets the chance to end by itself once its daemon is gone, and is killed only if
    // it outlasts the bound.
    if (wireplumber_ && !wireplumber_->wait(bound))
        wireplumber_->signal(SIGKILL);
    wireplumber_.reset();
    pipewire_.reset();
    // A killed daemon leaves its socket behind; the next one makes it afresh.
    unlink(path("pipewire-0").c_str());
    unlink(path("pipewire-0.lock").c_str());
}

}  // namespace tavorix::testing
