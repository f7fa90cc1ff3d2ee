/*
 * Runs the command-line checks that need no window, then creates the application and leaves the
 * slow start to a callback after the window's first frame. Within exec() that callback collects
 * the demo or system parts, starts the app with them and runs the script; a screenshot run then
 * saves the window and quits. Objects are declared so that reverse destruction suits them: the
 * script runner goes first, then the signal watcher, the app and last the demo. Failures inside
 * the callback travel through status, as quit() by itself ends exec() with 0.
 */
#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/ModelScript.h"
#include "app/QtTranslations.h"
#include "app/TavorixApp.h"
#include "app/TerminationSignals.h"
#include "base/FrameMemory.h"
#include "ui/DarkPalette.h"
#ifdef TAVORIX_DEMO
#include "fakes/DemoSetup.h"
#endif

// Pulls in the statically linked QML plugin, whose registration the linker could otherwise drop.
Q_IMPORT_QML_PLUGIN(Tavorix_UiPlugin)

namespace {

// True when argv holds the long option `name`, alone or as `name=VALUE`.
bool hasOption(int argc, char** argv, const char* name) {
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        // The character after the name must end it: --screenshot=a.png matches --screenshot,
        // --screenshots does not. Values of other options are compared too, as the scan does not
        // know which arguments are values.
        if (std::strncmp(argv[i], name, length) == 0 &&
            (argv[i][length] == '\0' || argv[i][length] == '='))
            return true;
    }
    return false;
}

// Saves the main window as it is drawn now; false (the reason on standard error) on failure.
bool saveScreenshot(tavorix::TavorixApp& app, const QString& path) {
    QQuickWindow* window = app.window();
    if (window == nullptr) {
        std::fprintf(stderr, "tavorix: there is no main window to save\n");
        return false;
    }
    const QImage picture = window->grabWindow();
    if (picture.isNull() || !picture.save(path)) {
        std::fprintf(stderr, "tavorix: cannot save the window to %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The option objects must live as long as values are looked up through them, as in
// parser.value(options.after).
struct Options {
    QCommandLineOption demo{QStringLiteral("demo"),
                            QStringLiteral("Run on a demo camera and libraries.")};
    QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                  QStringLiteral("Save the main window to FILE and quit."),
                                  QStringLiteral("FILE")};
    QCommandLineOption after{
        QStringLiteral("after-ms"),
        QStringLiteral("Milliseconds to run before the screenshot (default 2000)."),
        QStringLiteral("N"), QStringLiteral("2000")};
    QCommandLineOption script{QStringLiteral("script"),
                              QStringLiteral("Run the model commands in FILE first."),
                              QStringLiteral("FILE")};

    explicit Options(QCommandLineParser& parser) {
        parser.setApplicationDescription(
            QStringLiteral("Tavorix: live picture and seamless loop for video meetings."));
        parser.addHelpOption();
        parser.addVersionOption();
#ifndef TAVORIX_DEMO
        // Accepted, to say that this build has none, but not offered.
        demo.setFlags(QCommandLineOption::HiddenFromHelp);
#endif
        parser.addOptions({demo, screenshot, after, script});
    }
};

// --help and --version need no window: they are answered before any display is opened.
void answerHelpOrVersion(int argc, char** argv) {
    bool asked = false;
    for (const char* name : {"--help", "--help-all", "-h", "-?", "--version", "-v"})
        asked = asked || hasOption(argc, argv, name);
    if (!asked)
        return;
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    const Options options(parser);
    // process() prints the answer and exits the process. Should it return, as when --help is the
    // value of --script, core is destroyed here before main() makes the real application; two may
    // not exist at once.
    parser.process(core);
}

}  // namespace

int main(int argc, char** argv) {
    // Set before help and version are answered, since --version prints them.
    QCoreApplication::setApplicationName(QStringLiteral("tavorix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAVORIX_VERSION));
    answerHelpOrVersion(argc, argv);
#ifndef TAVORIX_DEMO
    if (hasOption(argc, argv, "--demo")) {
        std::fprintf(stderr, "tavorix: this build has no demo\n");
        return 2;
    }
#endif
    // A screenshot needs no display: the window is drawn off-screen, by the software renderer.
    const bool screenshot = hasOption(argc, argv, "--screenshot");
    // With no platform to connect to, QGuiApplication's constructor would abort the process; this
    // ends it with a message and status 1 instead. An explicit choice of platform skips the test.
    if (!screenshot && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasOption(argc, argv, "-platform") &&
        !hasOption(argc, argv, "--platform")) {
        std::fprintf(stderr,
                     "tavorix: there is no display to show the window on "
                     "(DISPLAY and WAYLAND_DISPLAY are not set)\n");
        return 1;
    }
    tavorix::FrameMemory::configure();
    // The platform and the graphics API take effect when the application and the first window are
    // made, so they must be chosen before. A platform the user set is kept.
    if (screenshot) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tavorix"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavorix"));
    QGuiApplication::setDesktopFileName(QStringLiteral("hu.tavorix.Tavorix"));
    QGuiApplication::setPalette(tavorix::darkPalette());
    // The result is ignored: without the catalogue Qt's own texts merely stay untranslated.
    tavorix::QtTranslations::install();

    QCommandLineParser parser;
    const Options options(parser);
    // The application's constructor has already taken out Qt's own options, such as -platform, so
    // the parser does not stumble over them; an option unknown to both makes process() exit.
    parser.process(application);

    bool validDelay = false;
    // The default of 2000 passes through here too; abc, 1.5 and -5 are refused.
    const int afterMs = parser.value(options.after).toInt(&validDelay);
    if (!validDelay || afterMs < 0) {
        std::fprintf(stderr, "tavorix: --after-ms needs a whole number of milliseconds\n");
        return 2;
    }
    QStringList script;
    // Read before the window is made, so that an unreadable script ends the program with status 2
    // and no window.
    if (parser.isSet(options.script)) {
        auto read = tavorix::ModelScript::read(parser.value(options.script));
        if (!read) {
            std::fprintf(stderr, "tavorix: %s\n", qPrintable(read.error()));
            return 2;
        }
        script = std::move(read).value();
    }

    // The window first, then the slow work (the segmentation model, the demo's library).
    const bool demoRun = parser.isSet(options.demo);
    const QString screenshotPath = parser.value(options.screenshot);
#ifdef TAVORIX_DEMO
    // Made after the window, but it must outlive the model made from its parts.
    std::unique_ptr<tavorix::fakes::DemoSetup> demo;
#endif
    // The demo keeps its settings in memory and leaves the user's alone, the window's place too.
    tavorix::TavorixApp app(demoRun ? nullptr : tavorix::SettingsStore::system());
    tavorix::TerminationSignals termination;
    QObject::connect(&termination, &tavorix::TerminationSignals::received, &app,
                     [&app] { app.endSession(); });

    int status = 0;
    std::unique_ptr<tavorix::ModelScript> runner;
    const auto fail = [&status] {
        status = 1;
        QCoreApplication::quit();
    };
    // Captures by reference: the work runs inside exec(), while the locals of main() are still
    // alive.
    app.afterFirstFrame([&] {
        tavorix::TavorixApp::Parts parts;
#ifdef TAVORIX_DEMO
        if (demoRun) {
            auto made = tavorix::fakes::DemoSetup::make();
            if (!made) {
                std::fprintf(stderr, "tavorix: the demo cannot start: %s\n", made.error().c_str());
                fail();
                return;
            }
            demo = std::move(made).value();
            parts.model = demo->modelParts();
            parts.installer = demo->installer();
        }
#endif
        if (!demoRun) {
            auto made = tavorix::TavorixApp::systemParts();
            if (!made) {
                std::fprintf(stderr, "tavorix: %s\n", made.error().c_str());
                fail();
                return;
            }
            parts = std::move(made).value();
        }
        // A library that cannot be opened is alerted in the window. Off-screen nobody answers
        // the alert, so the window is saved with it and the program ends.
        QTimer unanswered;
        if (screenshot) {
            // The timer is local to this work, so it can fire only while app.start() runs an event
            // loop of its own; when start() succeeds, the picture is left to the script's callback
            // below.
            unanswered.setSingleShot(true);
            QObject::connect(&unanswered, &QTimer::timeout, &app, [&] {
                saveScreenshot(app, screenshotPath);
                QCoreApplication::quit();
            });
            unanswered.start(afterMs);
        }
        if (!app.start(std::move(parts))) {
            fail();
            return;
        }
        runner = std::make_unique<tavorix::ModelScript>(app.model(), script);
        runner->setClicker([&app](const QString& name) { return app.click(name); });
        if (screenshot) {
            // Runs even with an empty script, whose success then schedules the picture, so both
            // cases share one path.
            runner->start([&](const tavorix::Result<void, QString>& ran) {
                if (!ran) {
                    std::fprintf(stderr, "tavorix: script %s\n", qPrintable(ran.error()));
                    fail();
                    return;
                }
                // The delay counts from the end of the script: with a last line of wait 1 and
                // --after-ms 500, the picture comes about 1.5 s after that line began.
                QTimer::singleShot(afterMs, &app, [&] {
                    if (!saveScreenshot(app, screenshotPath))
                        status = 1;
                    QCoreApplication::quit();
                });
            });
        } else if (!script.isEmpty()) {
            // Without a screenshot a failed script is only reported, and the program goes on for
            // the user.
            runner->start([](const tavorix::Result<void, QString>& ran) {
                if (!ran)
                    std::fprintf(stderr, "tavorix: script %s\n", qPrintable(ran.error()));
            });
        }
    });
    const int exitCode = QGuiApplication::exec();
    return status != 0 ? status : exitCode;
}
