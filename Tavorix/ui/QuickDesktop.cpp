#include "ui/QuickDesktop.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>

#include "platform/FreedesktopServices.h"
#include "platform/PortalFileChooser.h"
#include "ui/ViewModule.h"

namespace tavorix {

namespace {

// Makes a dialog of the view module over the window's content, owned by it; none when it
// cannot be made.
QPointer<QObject> makeDialog(QQmlEngine& engine, QQuickWindow& window, const char* name,
                             const QVariantMap& properties) {
    QObject* dialog = ViewModule::create(engine, name, properties);
    if (dialog == nullptr)
        return nullptr;
    dialog->setParent(window.contentItem());
    dialog->setProperty("parent", QVariant::fromValue(window.contentItem()));
    return dialog;
}

// Opens the dialog and handles events until it sends `signal` or goes.
void runUntil(QObject* dialog, const char* signal) {
    QEventLoop loop;
    QObject::connect(dialog, signal, &loop, SLOT(quit()));
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    QMetaObject::invokeMethod(dialog, "open");
    loop.exec();
}

}  // namespace

QuickDesktop::QuickDesktop(QQmlEngine& engine, WindowSource window)
    : engine_(&engine), window_(std::move(window)) {}

QQuickWindow* QuickDesktop::frontWindow() const {
    QQuickWindow* window = window_ ? window_() : nullptr;
    if (window == nullptr)
        return nullptr;
    window->show();
    window->raise();
    window->requestActivate();
    return window;
}

std::optional<int> QuickDesktop::ask(const Question& question) {
    QQuickWindow* window = frontWindow();
    if (window == nullptr || !engine_)
        return std::nullopt;
    auto dialog = makeDialog(*engine_, *window, "QuestionDialog",
                             {{"message", question.message},
                              {"details", question.details},
                              {"buttons", question.buttons}});
    if (!dialog)
        return std::nullopt;
    runUntil(dialog, SIGNAL(answered(int)));
    int answer = -1;
    if (dialog) {
        answer = dialog->property("chosen").toInt();
        dialog->deleteLater();
    }
    if (answer < 0)
        return std::nullopt;
    return answer;
}

void QuickDesktop::alert(const QString& message, const QString& details) {
    if (!ask({message, details, {QStringLiteral("Rendben")}}))
        std::fprintf(stderr, "%s\n%s\n", qPrintable(message), qPrintable(details));
}

std::optional<QString> QuickDesktop::chooseFile(const FileRequest& request) {
    QQuickWindow* window = frontWindow();
    if (window == nullptr || !engine_)
        return std::nullopt;
    PortalFileChooser::Request asked{request.message,  request.button, request.filterName,
                                     request.patterns, request.folder, {}};
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        asked.parentWindow = QStringLiteral("x11:%1").arg(window->winId(), 0, 16);
    const PortalFileChooser::Answer answer = PortalFileChooser::open(asked);
    if (answer.outcome == PortalFileChooser::Outcome::chosen)
        return answer.path;
    if (answer.outcome == PortalFileChooser::Outcome::cancelled)
        return std::nullopt;

    // No portal: the program's own dialog, a window beside the main one.
    QPointer<QObject> dialog = ViewModule::create(
        *engine_, "FileChooserWindow",
        {{"title", request.message},
         {"acceptLabel", request.button},
         {"filterName", request.filterName},
         {"patterns", request.patterns},
         {"folder",
          QUrl::fromLocalFile(request.folder.isEmpty() ? QDir::homePath() : request.folder)}});
    if (!dialog)
        return std::nullopt;
    if (auto* chooser = qobject_cast<QWindow*>(dialog.data()))
        chooser->setTransientParent(window);
    runUntil(dialog, SIGNAL(done()));
    QString path;
    if (dialog) {
        const QUrl selected = dialog->property("selectedFile").toUrl();
        if (dialog->property("result").toInt() == 1 && selected.isLocalFile())
            path = selected.toLocalFile();
        dialog->deleteLater();
    }
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void QuickDesktop::reveal(const QString& path) {
    FreedesktopServices::reveal(path);
}

void QuickDesktop::openLink(const QUrl& url) {
    FreedesktopServices::openLink(url);
}

std::optional<QString> QuickDesktop::findApplication(const QString& desktopEntry) {
    return FreedesktopServices::findApplication(desktopEntry,
                                                FreedesktopServices::applicationFolders());
}

void QuickDesktop::launch(const QString& desktopEntryFile) {
    FreedesktopServices::launch(desktopEntryFile);
}

}  // namespace tavorix
