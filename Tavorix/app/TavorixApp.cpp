#include "app/TavorixApp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include "capture/CameraCapture.h"
#include "output/PipeWireCamera.h"
#include "output/VirtualCameraOutput.h"
#include "platform/QProcessRunner.h"
#include "ui/QuickDesktop.h"
#include "ui/ViewModule.h"
#include "vision/PersonSegmenter.h"

namespace tavorix {

namespace {

// The visible item of that object name under `item`, itself included.
QQuickItem* visibleItem(QQuickItem* item, const QString& name) {
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = visibleItem(child, name))
            return found;
    }
    return nullptr;
}

// Tray icons are StatusNotifierItems: shown only where the desktop runs their host.
bool trayHostRunning() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() != nullptr &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

// The system's installer; a module reload first closes our own virtual camera device, which
// the engine reopens when the installation ends.
std::unique_ptr<ExtensionInstaller> systemInstaller(AppModel& model) {
    ExtensionInstaller::OutputHold hold;
    hold.release = [&model] {
        model.engine().setBroadcasting(false);
        model.engine().sync([] {});
    };
    hold.resume = [&model] { model.engine().setBroadcasting(model.broadcasting()); };
    return std::make_unique<ExtensionInstaller>(ExtensionInstaller::Parts{
        std::make_unique<QProcessRunner>(), [] { return LoopbackModule::probe(); },
        ExtensionInstaller::Programs::find(), std::move(hold)});
}

}  // namespace

Result<TavorixApp::Parts, std::string> TavorixApp::systemParts() {
    auto cameraSegmenter = PersonSegmenter::create();
    if (!cameraSegmenter)
        return cameraSegmenter.error();
    auto engineSegmenter = PersonSegmenter::create();
    if (!engineSegmenter)
        return engineSegmenter.error();
    CameraCapture::Parts camera;
    camera.segmentation = std::move(cameraSegmenter).value();
    camera.virtualCameras = VirtualCameraOutput::knownUIDs;

    Parts parts;
    parts.model.engine.output = std::make_unique<VirtualCameraOutput>();
    parts.model.engine.pipeWire = std::make_unique<PipeWireCamera>();
    parts.model.engine.camera = std::make_unique<CameraCapture>(std::move(camera));
    parts.model.engine.segmentation = std::move(engineSegmenter).value();
    return parts;
}

TavorixApp::TavorixApp(Parts parts, QObject* parent) : QObject(parent) {
    ViewModule::addTo(engine_);
    if (!parts.model.desktop) {
        parts.model.desktop =
            std::make_shared<QuickDesktop>(engine_, [this] { return window_.data(); });
    }
    model_ = std::make_unique<AppModel>(std::move(parts.model));
    installer_ = parts.installer ? std::move(parts.installer) : systemInstaller(*model_);
    delegate_ = std::make_unique<AppDelegate>(*model_);
    model_->engine().setPreview(feed_.callback());

    const QVariantMap properties{{"model", QVariant::fromValue<QObject*>(model_.get())},
                                 {"installer", QVariant::fromValue<QObject*>(installer_.get())},
                                 {"feed", QVariant::fromValue<QObject*>(&feed_)}};
    window_ = qobject_cast<QQuickWindow*>(ViewModule::create(engine_, "MainWindow", properties));
    if (window_) {
        window_->installEventFilter(this);
        connect(window_, SIGNAL(quitRequested()), delegate_.get(), SLOT(requestQuit()));
    }

    if (trayHostRunning())
        tray_.reset(ViewModule::create(engine_, "Tray",
                                       {{"model", QVariant::fromValue<QObject*>(model_.get())}}));
    if (tray_) {
        connect(tray_.get(), SIGNAL(openRequested()), this, SLOT(openWindow()));
        connect(tray_.get(), SIGNAL(quitRequested()), delegate_.get(), SLOT(requestQuit()));
    }
    QGuiApplication::setQuitOnLastWindowClosed(false);
    openWindow();
}

TavorixApp::~TavorixApp() {
    model_->engine().setPreview(nullptr);
    tray_.reset();
    if (window_) {
        window_->removeEventFilter(this);
        delete window_.data();
    }
}

bool TavorixApp::hasTray() const {
    return tray_ && tray_->property("available").toBool();
}

void TavorixApp::openWindow() {
    if (!window_)
        return;
    window_->show();
    window_->raise();
    window_->requestActivate();
}

bool TavorixApp::click(const QString& objectName) {
    if (!window_)
        return false;
    QQuickItem* item = visibleItem(window_->contentItem(), objectName);
    return item != nullptr && item->isEnabled() && QMetaObject::invokeMethod(item, "clicked");
}

bool TavorixApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close && !hasTray()) {
        // Without a tray a hidden window could not come back: closing it is quitting.
        event->ignore();
        delegate_->requestQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tavorix
