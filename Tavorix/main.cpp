#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>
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

Q_IMPORT_QML_PLUGIN(Tavorix_UiPlugin)

namespace {

bool hasOption(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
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

}  // namespace

int main(int argc, char** argv) {
    tavorix::FrameMemory::configure();
    // A screenshot needs no display: the window is drawn off-screen, by the software renderer.
    const bool screenshot = hasOption(argc, argv, "--screenshot");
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
    tavorix::QtTranslations::install();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tavorix"));
    parser.addHelpOption();
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Run on a demo camera and libraries."));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"), QStringLiteral("Save the main window to FILE and quit."),
        QStringLiteral("FILE"));
    const QCommandLineOption afterOption(
        QStringLiteral("after-ms"),
        QStringLiteral("Milliseconds to run before the screenshot (default 2000)."),
        QStringLiteral("N"), QStringLiteral("2000"));
    const QCommandLineOption scriptOption(QStringLiteral("script"),
                                          QStringLiteral("Run the model commands in FILE first."),
                                          QStringLiteral("FILE"));
    parser.addOptions({demoOption, screenshotOption, afterOption, scriptOption});
    parser.process(application);

    bool validDelay = false;
    const int afterMs = parser.value(afterOption).toInt(&validDelay);
    if (!validDelay || afterMs < 0) {
        std::fprintf(stderr, "tavorix: --after-ms needs a whole number of milliseconds\n");
        return 2;
    }
    QStringList script;
    if (parser.isSet(scriptOption)) {
        QString error;
        script = tavorix::ModelScript::read(parser.value(scriptOption), error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "tavorix: %s\n", qPrintable(error));
            return 2;
        }
    }

    // The window first, then the slow work (the segmentation model, the demo's library).
    const bool demoRun = parser.isSet(demoOption);
#ifndef TAVORIX_DEMO
    if (demoRun) {
        std::fprintf(stderr, "tavorix: this build has no demo\n");
        return 2;
    }
#endif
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
        // A library that cannot be opened has been alerted in the window.
        if (app.start(std::move(parts))) {
            fail();
            return;
        }
        runner = std::make_unique<tavorix::ModelScript>(app.model(), script);
        runner->setClicker([&app](const QString& name) { return app.click(name); });
        if (screenshot) {
            const QString path = parser.value(screenshotOption);
            runner->start([&, path](const QString& error) {
                if (!error.isEmpty()) {
                    std::fprintf(stderr, "tavorix: script %s\n", qPrintable(error));
                    fail();
                    return;
                }
                QTimer::singleShot(afterMs, &app, [&, path] {
                    if (!saveScreenshot(app, path))
                        status = 1;
                    QCoreApplication::quit();
                });
            });
        } else if (!script.isEmpty()) {
            runner->start([](const QString& error) {
                if (!error.isEmpty())
                    std::fprintf(stderr, "tavorix: script %s\n", qPrintable(error));
            });
        }
    });
    const int exitCode = QGuiApplication::exec();
    return status != 0 ? status : exitCode;
}
