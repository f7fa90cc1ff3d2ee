#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tavorix {

// What the application asks of the desktop: the questions only the user can answer, and the
// session's services (file manager, browser, installed applications). The model reaches the
// desktop only through here, so it runs without a display.
// Thread: the main thread. The questions are modal: they return once answered.
class Desktop {
public:
    // The open-file request: one image or movie file.
    struct FileRequest {
        QString message;
        QString button;
        QString filterName;    // "Képek és videók"
        QStringList patterns;  // "*.jpg", "*.png", …; none: any file
        QString folder;        // where the choice starts; empty: the desktop's choice
    };
    // A modal question; the answer is the index of the chosen button, none when dismissed.
    struct Question {
        QString message;
        QString details;
        QStringList buttons;
    };

    virtual ~Desktop() = default;

    // Brings the application to the front, then asks for a file; none when cancelled.
    virtual std::optional<QString> chooseFile(const FileRequest& request) = 0;
    // Brings the application to the front, then asks.
    virtual std::optional<int> ask(const Question& question) = 0;
    // A modal alert with one button.
    virtual void alert(const QString& message, const QString& details) = 0;

    // Shows the file selected in the file manager.
    virtual void reveal(const QString& path) = 0;
    // Opens a web address, a folder or a settings location with its default handler.
    virtual void openLink(const QUrl& url) = 0;
    // The desktop entry of an installed application (e.g. "com.obsproject.Studio.desktop");
    // none when it is not installed.
    virtual std::optional<QString> findApplication(const QString& desktopEntry) = 0;
    // Starts the application of a desktop entry file found by `findApplication`.
    virtual void launch(const QString& desktopEntryFile) = 0;
};

}  // namespace tavorix
