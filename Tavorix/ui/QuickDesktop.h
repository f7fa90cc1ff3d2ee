#pragma once

#include <QPointer>
#include <functional>

#include "platform/Desktop.h"

class QQmlEngine;
class QQuickWindow;

namespace tavorix {

// The desktop of the real program: questions as modal dialogs over the main window (shown and
// raised first); the open-file request through the desktop's own file chooser (the portal's)
// where there is one, else the program's own dialog window; the session's services through the
// freedesktop ones. Without a window to ask in, questions are dismissed and alerts only written
// to standard error.
// Thread: the main thread. A question or a file request runs a nested event loop until it is
// answered.
class QuickDesktop : public Desktop {
public:
    using WindowSource = std::function<QQuickWindow*()>;

    QuickDesktop(QQmlEngine& engine, WindowSource window);

    std::optional<QString> chooseFile(const FileRequest& request) override;
    std::optional<int> ask(const Question& question) override;
    void alert(const QString& message, const QString& details) override;
    void reveal(const QString& path) override;
    void openLink(const QUrl& url) override;
    std::optional<QString> findApplication(const QString& desktopEntry) override;
    void launch(const QString& desktopEntryFile) override;

private:
    // The main window, shown and in front; none when there is none.
    QQuickWindow* frontWindow() const;

    QPointer<QQmlEngine> engine_;
    WindowSource window_;
};

}  // namespace tavorix
