#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

#include "app/AppDelegate.h"
#include "base/Result.h"
#include "model/AppModel.h"
#include "platform/ExtensionInstaller.h"
#include "ui/PreviewFeed.h"

namespace tavorix {

// The program for the life of the process: the model, the virtual camera installer, the main
// window and the tray icon. Closing the window keeps the program in the tray; where there is
// no tray, closing the window asks to quit.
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

    explicit TavorixApp(Parts parts, QObject* parent = nullptr);
    ~TavorixApp() override;

    AppModel& model() { return *model_; }
    QQuickWindow* window() const { return window_; }
    AppDelegate& delegate() { return *delegate_; }
    bool hasTray() const;
    QQmlEngine& qmlEngine() { return engine_; }

    // Shows the main window and brings it to the front.
    Q_INVOKABLE void openWindow();
    // Clicks the window's visible, enabled button of that object name, popups included, as its
    // handlers see a click; false when there is none.
    bool click(const QString& objectName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QQmlEngine engine_;
    std::unique_ptr<AppModel> model_;
    // Its output hold reaches the model's engine, so it goes first.
    std::unique_ptr<ExtensionInstaller> installer_;
    std::unique_ptr<AppDelegate> delegate_;
    PreviewFeed feed_;
    QPointer<QQuickWindow> window_;
    std::unique_ptr<QObject> tray_;
};

}  // namespace tavorix
