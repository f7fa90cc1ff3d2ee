#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace tavorix::testing {

// A desktop of one test's own: an Xvfb display (its number from -displayfd), the openbox
// window manager, a session bus (dbus-daemon), a home and XDG folders in a temporary folder,
// and the program (`--demo`) started on them. Input is real X input (xdotool), what shows is
// read from screenshots of the root window (ImageMagick's import).
// Thread: the test's own; every wait polls a condition until a deadline.
class DesktopSession {
public:
    struct Options {
        double scale = 1;       // QT_SCALE_FACTOR of the program
        QString desktop;        // XDG_CURRENT_DESKTOP of the session
        bool portal = false;    // whether the session's portal has its desktop backends
        bool trayHost = false;  // run gtk-sni-tray-standalone as the tray's host
    };

    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Starts the display, the window manager and the bus; false with `failure()` set.
    bool start(const Options& options);
    // Starts the program and waits until its main window shows; false with `failure()` set.
    bool startProgram(const QStringList& extraArguments = {});
    const QString& failure() const { return failure_; }

    const QString& home() const { return homePath_; }
    QString busAddress() const { return busAddress_; }
    QProcess& program() { return *program_; }
    // The program's standard output and error so far.
    QString programLog() const;
    bool programRunning() const;
    // Waits for the program to end; false when it still runs at the deadline.
    bool waitForExit(int timeout_ms = 30000);

    // The main window's X id and its frame on the screen (client area), none when not shown.
    QString mainWindow() const { return mainWindow_; }
    QRect windowRect() const;
    // A window's client area on the screen.
    QRect frameOf(const QString& window) const;
    bool windowVisible() const;
    // The visible top-level window whose title is `title` (or starts with it when `prefix`);
    // empty when there is none.
    QString findWindow(const QString& title, bool prefix = false) const;
    // A point of the main window in its own points (scaled as the program is) on the screen.
    QPoint at(double x, double y) const;

    // Real input at screen positions.
    void click(QPoint point, int button = 1);
    void drag(QPoint from, QPoint to, int steps = 10);
    void key(const QString& keys);
    void type(const QString& text);
    void activate(const QString& window);

    // The whole screen as it shows now; saved too when `name` is given (build/screenshots).
    QImage screenshot(const QString& name = {}) const;
    // The main window's part of a screenshot.
    QImage windowPicture(const QImage& screen) const;

    // The demo's clip and background libraries (in the program's temporary folder).
    QString clipFolder() const;
    QString backgroundFolder() const;
    // The demo clip index's number of clips; -1 while it cannot be read.
    int clipCount() const;

    // Runs a helper program to its end; its standard output, trimmed.
    QString run(const QString& program, const QStringList& arguments, int* status = nullptr,
                int timeout_ms = 15000) const;
    QProcessEnvironment environment() const { return environment_; }

private:
    QProcess* spawn(const QString& program, const QStringList& arguments);
    bool waitForWindowManager();
    bool fail(const QString& reason);

    QTemporaryDir folder_;
    QString homePath_;
    QString display_;
    QString busAddress_;
    QProcessEnvironment environment_;
    Options options_;
    std::vector<std::unique_ptr<QProcess>> helpers_;
    std::unique_ptr<QProcess> program_;
    QString mainWindow_;
    QString failure_;
};

// Polls `condition` until it holds; false at the deadline.
bool waitUntil(const std::function<bool()>& condition, int timeout_ms = 20000);

}  // namespace tavorix::testing
