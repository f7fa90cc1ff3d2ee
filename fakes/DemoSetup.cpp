#include "fakes/DemoSetup.h"

#include <QtGlobal>

#include "capture/CameraCapture.h"
#include "fakes/DemoLibrary.h"
#include "output/VirtualCameraOutput.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::fakes {

Result<std::unique_ptr<DemoSetup>, std::string> DemoSetup::make() {
    std::unique_ptr<DemoSetup> setup(new DemoSetup());
    if (!setup->folder_.isValid())
        return std::string("no temporary folder for the demo");
    // Whoever looks at what the demo stored after it ended asks for its folder to stay.
    if (qEnvironmentVariableIntValue("TAVORIX_DEMO_KEEP") == 1)
        setup->folder_.setAutoRemove(false);
    setup->folderPath_ = setup->folder_.path();
    auto seeded =
        seedDemoLibrary(setup->folder_.filePath("Clips"), setup->folder_.filePath("Backgrounds"));
    if (!seeded)
        return seeded.error();
    setup->loopback_->keepsFrames = false;
    setup->loopback_->add("video10", VirtualCameraOutput::own.uid);
    setup->camera_ = std::make_unique<DemoCamera>(*setup->devices_);
    setup->camera_->start();
    return setup;
}

DemoSetup::~DemoSetup() {
    if (camera_)
        camera_->stop();
}

AppModel::Parts DemoSetup::modelParts() {
    CameraCapture::Parts camera;
    if (auto segmenter = PersonSegmenter::create())
        camera.segmentation = std::move(segmenter).value();
    camera.devices = devices_;
    camera.virtualCameras = VirtualCameraOutput::knownUIDs;

    AppModel::Parts parts;
    parts.engine.output = std::make_unique<VirtualCameraOutput>(loopback_, false);
    parts.engine.camera = std::make_unique<CameraCapture>(std::move(camera));
    if (auto segmenter = PersonSegmenter::create())
        parts.engine.segmentation = std::move(segmenter).value();
    parts.settings = std::make_unique<MemorySettings>(settings_);
    parts.clipDirectory = folder_.filePath("Clips");
    parts.backgroundDirectory = folder_.filePath("Backgrounds");
    parts.recordingDirectory = folder_.filePath("Work");
    // Deleting in the demo never reaches the user's own trash.
    parts.trashDirectory = folder_.filePath("Trash");
    return parts;
}

std::unique_ptr<ExtensionInstaller> DemoSetup::installer() {
    ExtensionInstaller::Parts parts;
    parts.runner = std::make_unique<FakeProcessRunner>(runs_);
    parts.probe = [] {
        LoopbackModule module;
        module.installed = true;
        module.loaded = true;
        module.devices = {{10, QStringLiteral("Tavorix")}};
        return module;
    };
    return std::make_unique<ExtensionInstaller>(std::move(parts));
}

}  // namespace tavorix::fakes
