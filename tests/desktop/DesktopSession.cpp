/*
 * Builds a private X desktop out of child processes, runs the program on it, and lets a test send
 * input and read back windows, pixels and library files. start() must succeed before
 * startProgram(), because it fills the environment that later children copy, adding the display
 * and the bus address as they become known. Most queries and all input go through run(), which
 * blocks on a short-lived tool, so answers are fresh each time. waitUntil() turns such queries
 * into waits with a deadline.
 */
#include "DesktopSession.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

#include "support/TestFiles.h"

namespace tavorix::testing {

namespace {

// Each wait gets this limit for itself, so a slow start may take several times as long in total.
constexpr int startTimeout_ms = 30000;

// The first line a starting helper writes (the display number, the bus address).
QString firstLine(QProcess& process, int timeout_ms) {
    // The line may arrive in pieces, so bytes are gathered until a newline shows up. Waiting in
    // slices of 200 ms lets the loop notice the deadline or the end of the process.
    QElapsedTimer clock;
    clock.start();
    QByteArray seen;
    while (clock.elapsed() < timeout_ms) {
        if (process.waitForReadyRead(200))
            seen += process.readAllStandardOutput();
        const qsizetype end = seen.indexOf('\n');
        if (end >= 0)
            return QString::fromUtf8(seen.left(end)).trimmed();
        // A helper that ends without a full line gives the same empty string as the deadline,
        // without waiting for it.
        if (process.state() == QProcess::NotRunning)
            break;
    }
    return {};
}

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a limit of 0. A
// slow condition can overrun the deadline by its own running time.
bool waitUntil(const std::function<bool()>& condition, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (condition())
            return true;
        if (clock.elapsed() > timeout_ms)
            return false;
        // QProcess learns that a child has ended through Qt's events. Without this call
        // programRunning() could stay true after the program has gone.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
}

DesktopSession::DesktopSession() {
    homePath_ = folder_.filePath(QStringLiteral("home"));
}

// The program ends first, as it is a client of everything below. folder_ is the first member and
// so is destroyed last, after the process objects that use files in it.
DesktopSession::~DesktopSession() {
    if (program_ && program_->state() != QProcess::NotRunning) {
        program_->kill();
        program_->waitForFinished(5000);
    }
    // The window manager and the tray go before the bus and the display they use.
    for (auto helper = helpers_.rbegin(); helper != helpers_.rend(); ++helper) {
        if ((*helper)->state() != QProcess::NotRunning) {
            (*helper)->terminate();
            if (!(*helper)->waitForFinished(3000)) {
                (*helper)->kill();
                (*helper)->waitForFinished(3000);
            }
        }
    }
    // Qt keeps a named connection open after the QDBusConnection in start() goes out of scope; the
    // bus address is its name.
    if (!busAddress_.isEmpty())
        QDBusConnection::disconnectFromBus(busAddress_);
}

bool DesktopSession::fail(const QString& reason) {
    failure_ = reason;
    return false;
}

// The environment is copied here, so a helper sees only what was set before its spawn: dbus-daemon
// gets DISPLAY, openbox the bus address too. The returned pointer stays valid while helpers_
// grows, since the vector holds owning pointers. Nothing waits for the start, so a missing program
// shows up later as an empty first line or a timeout.
QProcess* DesktopSession::spawn(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment_);
    process->setProgram(program);
    process->setArguments(arguments);
    process->start();
    helpers_.push_back(std::move(process));
    return helpers_.back().get();
}

bool DesktopSession::start(const Options& options) {
    options_ = options;
    if (!folder_.isValid())
        return fail("no temporary folder");
    const QDir root(folder_.path());
    for (const char* name :
         {"home", "home/Pictures", "config", "data", "cache", "runtime", "tmp"}) {
        if (!root.mkpath(QString::fromLatin1(name)))
            return fail(QStringLiteral("cannot make %1").arg(QString::fromLatin1(name)));
    }
    // The runtime folder must be open to its owner only, which mkpath() does not ensure.
    QFile::setPermissions(root.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    environment_ = QProcessEnvironment::systemEnvironment();
    // These would tie the children to the desktop the tests are launched from. The bus address
    // comes back once the new bus runs, and the desktop's name only if the options give one.
    for (const char* name :
         {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
          "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "XDG_SESSION_TYPE"})
        environment_.remove(QString::fromLatin1(name));
    environment_.insert("HOME", homePath_);
    environment_.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment_.insert("XDG_DATA_HOME", root.filePath("data"));
    environment_.insert("XDG_CACHE_HOME", root.filePath("cache"));
    environment_.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    // clipFolder() searches this folder for the demo's libraries.
    environment_.insert("TMPDIR", root.filePath("tmp"));
    environment_.insert("LANG", "C.UTF-8");
    // GTK programs (the tray host, the portal's chooser) would otherwise start the accessibility
    // bus and wait on it synchronously, for up to 25 s on a loaded machine.
    environment_.insert("NO_AT_BRIDGE", "1");
    // The demo's libraries stay in the test's folder after the program ends.
    environment_.insert("TAVORIX_DEMO_KEEP", "1");
    if (!options.desktop.isEmpty())
        environment_.insert("XDG_CURRENT_DESKTOP", options.desktop);
    // Without backends the portal offers no file chooser, as on a desktop without one.
    if (!options.portal) {
        root.mkpath("no-portals");
        environment_.insert("XDG_DESKTOP_PORTAL_DIR", root.filePath("no-portals"));
    }

    // The display: Xvfb picks a free number and writes it to standard output.
    QProcess* server = spawn("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24",
                                      "-nolisten", "tcp", "-noreset"});
    const QString number = firstLine(*server, startTimeout_ms);
    bool numeric = false;
    // An empty string is not a number either, so this one test covers a timeout, an early exit and
    // unexpected output. A line "99" becomes the display ":99".
    number.toInt(&numeric);
    if (!numeric)
        return fail("Xvfb did not start: " + QString::fromUtf8(server->readAllStandardError()));
    display_ = ":" + number;
    environment_.insert("DISPLAY", display_);

    // With --nofork the daemon stays the direct child, so the destructor can end it. Reading the
    // address also shows that the bus is up.
    QProcess* bus =
        spawn("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    busAddress_ = firstLine(*bus, startTimeout_ms);
    if (busAddress_.isEmpty())
        return fail("dbus-daemon did not start");
    environment_.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);

    spawn("openbox", {"--sm-disable"});
    if (!waitForWindowManager())
        return fail("openbox did not take the display");

    if (options.trayHost) {
        QProcess* tray = spawn("gtk-sni-tray-standalone", {"--watcher"});
        QDBusConnection connection = QDBusConnection::connectToBus(busAddress_, busAddress_);
        if (!waitUntil(
                [&] {
                    return connection.interface()->isServiceRegistered(
                        QStringLiteral("org.kde.StatusNotifierWatcher"));
                },
                startTimeout_ms))
            return fail("the tray host did not register its watcher: " +
                        QString::fromUtf8(tray->readAllStandardError()));
    }
    return true;
}

// openbox prints no ready line to wait for. A running window manager puts this property on the
// root window, and xprop then prints a window id for it.
bool DesktopSession::waitForWindowManager() {
    return waitUntil(
        [this] {
            return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
        },
        startTimeout_ms);
}

bool DesktopSession::startProgram(const QStringList& extraArguments) {
    program_ = std::make_unique<QProcess>();
    // A copy, so the platform and scale settings reach the program but not the tools started by
    // run().
    QProcessEnvironment environment = environment_;
    environment.insert("QT_QPA_PLATFORM", "xcb");
    if (options_.scale != 1)
        environment.insert("QT_SCALE_FACTOR", QString::number(options_.scale));
    program_->setProcessEnvironment(environment);
    program_->setProcessChannelMode(QProcess::MergedChannels);
    // Output goes to a file rather than a pipe, so programLog() can read it at any time, also
    // after the program has ended.
    program_->setStandardOutputFile(folder_.filePath("program.log"));
    program_->setWorkingDirectory(folder_.path());
    program_->start(QStringLiteral(TAVORIX_PROGRAM), QStringList{"--demo"} + extraArguments);
    if (!program_->waitForStarted(startTimeout_ms))
        return fail("the program did not start");
    // The wait also stops when the program dies, which makes waitUntil() return true without a
    // window; hence the second test of mainWindow_.
    if (!waitUntil(
            [this] {
                mainWindow_ = findWindow("Tavorix");
                return !mainWindow_.isEmpty() || !programRunning();
            },
            startTimeout_ms) ||
        mainWindow_.isEmpty())
        return fail("the main window did not show:\n" + programLog());
    // The demo seeds its libraries before it is ready; the clip tiles come with them.
    if (!waitUntil([this] { return clipCount() >= 0; }, startTimeout_ms))
        return fail("the demo library did not appear:\n" + programLog());
    // xdotool sends keys to the window that has the focus, so the main window needs it before a
    // test types.
    activate(mainWindow_);
    return true;
}

QString DesktopSession::programLog() const {
    return QString::fromUtf8(readFile(folder_.filePath("program.log")));
}

bool DesktopSession::programRunning() const {
    return program_ && program_->state() != QProcess::NotRunning;
}

// The state is tested first because waitForFinished() returns false for a process that has already
// ended.
bool DesktopSession::waitForExit(int timeout_ms) {
    return program_ &&
           (program_->state() == QProcess::NotRunning || program_->waitForFinished(timeout_ms));
}

QString DesktopSession::run(const QString& program, const QStringList& arguments, int* status,
                            int timeout_ms) const {
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.start(program, arguments);
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
    }
    // A crash or a kill at the deadline gives -1. Whatever was written until then is still
    // returned.
    if (status != nullptr)
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// xdotool takes the name as a regular expression, so the title is escaped; brackets in it would
// otherwise form a group. Leaving off the "$" makes it a prefix search. Several windows can match,
// and the first one wider than 50 pixels wins.
QString DesktopSession::findWindow(const QString& title, bool prefix) const {
    const QString ids =
        run("xdotool", {"search", "--onlyvisible", "--name",
                        "^" + QRegularExpression::escape(title) + (prefix ? "" : "$")});
    for (const QString& id : ids.split('\n', Qt::SkipEmptyParts)) {
        if (frameOf(id).width() > 50)
            return id;
    }
    return {};
}

QRect DesktopSession::windowRect() const {
    return frameOf(mainWindow_);
}

QRect DesktopSession::frameOf(const QString& window) const {
    if (window.isEmpty())
        return {};
    // xwininfo gives the client area's place on the root window, whatever the frame around it.
    const QString info = run("xwininfo", {"-id", window});
    // The sign is accepted because a window can lie partly off the screen. A missing label gives
    // 0, so a window that has just closed gets width 0 and findWindow() skips it.
    auto value = [&](const char* name) {
        const auto match =
            QRegularExpression(QString::fromLatin1(name) + ":\\s+(-?\\d+)").match(info);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height")};
}

bool DesktopSession::windowVisible() const {
    return !mainWindow_.isEmpty() &&
           run("xwininfo", {"-id", mainWindow_}).contains("Map State: IsViewable");
}

QPoint DesktopSession::at(double x, double y) const {
    const QRect frame = windowRect();
    return {frame.x() + int(x * options_.scale + 0.5), frame.y() + int(y * options_.scale + 0.5)};
}

// Pointer moves are not waited for (`--sync` never returns when the pointer is already there):
// the X server handles the moves and the buttons in the order they are sent.
void DesktopSession::click(QPoint point, int button) {
    run("xdotool", {"mousemove", QString::number(point.x()), QString::number(point.y()), "click",
                    QString::number(button)});
}

// The moves are spread evenly and the last lands exactly on `to`: 100 pixels in 10 steps gives 10,
// 20, up to 100. It is all one xdotool run, so the pauses, 0.4 s for 10 steps, must fit within the
// 15 s limit of run().
void DesktopSession::drag(QPoint from, QPoint to, int steps) {
    QStringList chain{"mousemove", QString::number(from.x()), QString::number(from.y()),
                      "mousedown", "1"};
    for (int step = 1; step <= steps; ++step) {
        const QPoint here = from + (to - from) * step / steps;
        chain << "sleep"
              << "0.03"
              << "mousemove" << QString::number(here.x()) << QString::number(here.y());
    }
    chain << "sleep"
          << "0.1"
          << "mouseup"
          << "1";
    run("xdotool", chain);
}

// Spaces separate keys pressed one after another, while "ctrl+l" is one combination.
void DesktopSession::key(const QString& keys) {
    run("xdotool", QStringList{"key", "--delay", "60"} + keys.split(' ', Qt::SkipEmptyParts));
}

void DesktopSession::type(const QString& text) {
    run("xdotool", {"type", "--delay", "40", text});
}

void DesktopSession::activate(const QString& window) {
    run("xdotool", {"windowactivate", "--sync", window});
}

QImage DesktopSession::screenshot(const QString& name) const {
    const QString path = folder_.filePath("screen.png");
    // If import fails, an old picture would pass for the present screen; with it gone the result
    // is a null image.
    QFile::remove(path);
    run("import", {"-display", display_, "-window", "root", "png:" + path});
    QImage screen(path);
    if (!name.isEmpty() && !screen.isNull()) {
        QDir().mkpath(QStringLiteral(TAVORIX_SCREENSHOT_DIR));
        screen.save(QStringLiteral(TAVORIX_SCREENSHOT_DIR "/") + name + ".png");
    }
    return screen.convertToFormat(QImage::Format_RGB32);
}

// The window's place is asked for now, so the window must not have moved since the screenshot was
// taken.
QImage DesktopSession::windowPicture(const QImage& screen) const {
    return screen.copy(windowRect());
}

QString DesktopSession::clipFolder() const {
    QDirIterator found(folder_.filePath("tmp"), {"index.json"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString index = found.next();
        // The folder's depth is not assumed, and an index.json outside a Clips folder is passed
        // over.
        if (index.endsWith("/Clips/index.json"))
            return QFileInfo(index).absolutePath();
    }
    return {};
}

// The two libraries are siblings: QFileInfo takes "Clips" as a file name, so absolutePath() gives
// the folder above it.
QString DesktopSession::backgroundFolder() const {
    const QString clips = clipFolder();
    return clips.isEmpty() ? QString() : QFileInfo(clips).absolutePath() + "/Backgrounds";
}

// An empty library counts 0, while a missing or half-written index gives -1, so startProgram() can
// wait for a value of at least 0.
int DesktopSession::clipCount() const {
    const QString clips = clipFolder();
    if (clips.isEmpty())
        return -1;
    const QJsonDocument document = QJsonDocument::fromJson(readFile(clips + "/index.json"));
    return document.isArray() ? int(document.array().size()) : -1;
}

}  // namespace tavorix::testing
