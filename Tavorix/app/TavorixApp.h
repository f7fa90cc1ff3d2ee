#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <functional>
#include <memory>

#include "app/AppDelegate.h"
#include "base/Result.h"
#include "model/AppModel.h"
#include "model/SettingsStore.h"
#include "platform/ExtensionInstaller.h"
#include "ui/PreviewFeed.h"

namespace tavorix {

// The program for the life of the process: the main window, then the model, the virtual camera
// installer and the tray icon. The window comes first, showing the preview's placeholder, so
// that it is there while the slow start-up work runs and can show the alert of a library that
// cannot be opened. Closing the window keeps the program in the tray; where there is no tray,
// closing the window asks to quit.
// Thread: the main thread.
class TavorixApp : public QObject {
    Q_OBJECT

public:
    struct Parts {
        // Its desktop is filled in here when absent.
        AppModel::Parts model;
        std::unique_ptr<ExtensionInstaller> installer;  // none: the system's
    };

    // The parts of the real program: the system's cameras and virtual camera output, with the
    // segmentation model; the reason when the model cannot be loaded.
    static Result<Parts, std::string> systemParts();

    // Shows the main window at once, where it was when the program last ended if that is still
    // on a screen. `windowSettings` keep that place (none: it is not kept).
    explicit TavorixApp(std::unique_ptr<SettingsStore> windowSettings = nullptr,
                        QObject* parent = nullptr);
    ~TavorixApp() override;

    // Runs `work` once the window has drawn its first frame (or a moment after it was shown,
    // when no frame comes, as without a compositor).
    void afterFirstFrame(std::function<void()> work);
    // Makes the model and puts it into the window, with the installer and the tray icon. When a
    // library cannot be opened, its alert has been shown in the window and the failure is
    // returned; nothing else is made then.
    Result<void, AppModel::OpenFailure> start(Parts parts);

    bool started() const { return model_ != nullptr; }
    // Only once started.
    AppModel& model() { return *model_; }
    AppDelegate& delegate() { return *delegate_; }
    QQuickWindow* window() const { return window_; }
    Desktop& desktop() { return *desktop_; }
    bool hasTray() const;
    QQmlEngine& qmlEngine() { return engine_; }

    // Shows the main window and brings it to the front.
    Q_INVOKABLE void openWindow();
    // Clicks the window's visible, enabled button of that object name, popups included, as its
    // handlers see a click; false when there is none.
    bool click(const QString& objectName);
    // Quits as the model answers; at once before there is a model.
    Q_INVOKABLE void requestQuit();
    // The session ends (a termination signal): quits without asking, keeping a recording long
    // enough to be a clip.
    void endSession();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QQmlEngine engine_;
    std::unique_ptr<SettingsStore> windowSettings_;
    std::shared_ptr<Desktop> desktop_;
    std::unique_ptr<AppModel> model_;
    // Its output hold reaches the model's engine, so it goes first.
    std::unique_ptr<ExtensionInstaller> installer_;
    std::unique_ptr<AppDelegate> delegate_;
    PreviewFeed feed_;
    QPointer<QQuickWindow> window_;
    std::unique_ptr<QObject> tray_;
};

}  // namespace tavorix
