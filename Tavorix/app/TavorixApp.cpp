/*
 * Builds the program in two stages and takes it down in a fixed order. The constructor makes and
 * shows the QML window; start() later creates the model, adds the installer, the quit handling,
 * the preview feed and the tray, and hands the window what it needs as properties. Requests to
 * quit go through the delegate once it exists, and quit directly before that. The window and the
 * tray hold plain pointers to these members, so both must be gone before the members are.
 */
#include "app/TavorixApp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include "app/WindowPlacement.h"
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
    // A hidden item hides its whole subtree, so the search stops here; otherwise the first match
    // in depth-first order wins.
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
    // Follows the model's setting at this moment, not the one at release: output switched off
    // during the installation stays off.
    hold.resume = [&model] { model.engine().setBroadcasting(model.output()->broadcasting()); };
    return std::make_unique<ExtensionInstaller>(ExtensionInstaller::Parts{
        std::make_unique<QProcessRunner>(), [] { return LoopbackModule::probe(); },
        ExtensionInstaller::Programs::find(), std::move(hold)});
}

}  // namespace

Result<TavorixApp::Parts, std::string> TavorixApp::systemParts() {
    // The camera and the engine each get a segmenter of their own. Both are made before the camera
    // and output objects, so a failure returns with none of those created.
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

TavorixApp::TavorixApp(std::unique_ptr<SettingsStore> windowSettings, QObject* parent)
    : QObject(parent), windowSettings_(std::move(windowSettings)) {
    ViewModule::addTo(engine_);
    // window_ is still null here; the lambda reads it at each call and so finds the window made on
    // the next line.
    desktop_ = std::make_shared<QuickDesktop>(engine_, [this] { return window_.data(); });
    window_ = qobject_cast<QQuickWindow*>(ViewModule::create(engine_, "MainWindow", {}));
    if (window_) {
        window_->installEventFilter(this);
        connect(window_, SIGNAL(quitRequested()), this, SLOT(requestQuit()));
        if (windowSettings_) {
            QList<QRect> screens;
            for (const QScreen* screen : QGuiApplication::screens())
                screens.append(screen->availableGeometry());
            if (const auto position =
                    WindowPlacement::restored(*windowSettings_, window_->size(), screens)) {
                window_->setPosition(*position);
            }
        }
    }
    // By default Qt ends the event loop when the last window closes, which would defeat keeping
    // the program in the tray.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    openWindow();
}

TavorixApp::~TavorixApp() {
    // feed_ is destroyed before model_, so the engine must drop its callback into the feed first.
    if (model_)
        model_->engine().setPreview(nullptr);
    tray_.reset();
    if (window_) {
        if (windowSettings_)
            WindowPlacement::save(*windowSettings_, window_->position());
        window_->removeEventFilter(this);
        // Deleted by hand, because the window still points at the model, the installer and the
        // feed, which are destroyed after this body. The filter is removed first, so that no event
        // of the dying window reaches eventFilter().
        delete window_.data();
    }
}

void TavorixApp::afterFirstFrame(std::function<void()> work) {
    // Whichever comes first runs the work; the other finds it gone.
    auto pending = std::make_shared<std::function<void()>>(std::move(work));
    const auto run = [pending] {
        if (!*pending)
            return;
        // Emptied before the call, so that a trigger arriving while the work runs an event loop
        // finds nothing to do; a moved-from function is not sure to be empty.
        auto once = std::move(*pending);
        *pending = nullptr;
        once();
    };
    constexpr int noFrame_ms = 250;
    QTimer::singleShot(noFrame_ms, this, run);
    if (window_) {
        connect(
            window_, &QQuickWindow::frameSwapped, this, [run] { QTimer::singleShot(0, run); },
            Qt::SingleShotConnection);
    }
}

Result<void, AppModel::OpenFailure> TavorixApp::start(Parts parts) {
    if (!parts.model.desktop)
        parts.model.desktop = desktop_;
    auto made = AppModel::create(std::move(parts.model));
    // model_ stays null on failure, so started() is false and requestQuit() still quits at once.
    if (!made)
        return made.error();
    model_ = std::move(made).value();
    installer_ = parts.installer ? std::move(parts.installer) : systemInstaller(*model_);
    delegate_ = std::make_unique<AppDelegate>(*model_);
    model_->engine().setPreview(feed_.callback());
    const auto sizePreview = [this](QSize pixels) {
        if (model_)
            model_->engine().setPreviewSize(Size{double(pixels.width()), double(pixels.height())});
    };
    // Called once by hand, because the signal reports only later changes of the size.
    sizePreview(feed_.pixelSize());
    connect(&feed_, &PreviewFeed::pixelSizeChanged, this, sizePreview);

    if (window_) {
        window_->setProperty("installer", QVariant::fromValue<QObject*>(installer_.get()));
        window_->setProperty("feed", QVariant::fromValue<QObject*>(&feed_));
        window_->setProperty("model", QVariant::fromValue<QObject*>(model_.get()));
    }
    if (trayHostRunning())
        tray_.reset(ViewModule::create(engine_, "Tray",
                                       {{"model", QVariant::fromValue<QObject*>(model_.get())}}));
    if (tray_) {
        connect(tray_.get(), SIGNAL(openRequested()), this, SLOT(openWindow()));
        connect(tray_.get(), SIGNAL(quitRequested()), this, SLOT(requestQuit()));
    }
    return {};
}

bool TavorixApp::hasTray() const {
    // A tray object alone is not enough: its available property is read at each call, so the
    // answer can change while the program runs.
    return tray_ && tray_->property("available").toBool();
}

void TavorixApp::openWindow() {
    if (!window_)
        return;
    window_->show();
    window_->raise();
    window_->requestActivate();
}

void TavorixApp::requestQuit() {
    if (delegate_)
        delegate_->requestQuit();
    else
        QCoreApplication::quit();
}

void TavorixApp::endSession() {
    if (delegate_)
        delegate_->endSession();
    else
        QCoreApplication::quit();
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
        // The model may refuse, and the window then stays open because the close event was
        // ignored.
        requestQuit();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tavorix
