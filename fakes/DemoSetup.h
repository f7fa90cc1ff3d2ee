#pragma once

#include <QTemporaryDir>
#include <memory>

#include "base/Result.h"
#include "fakes/DemoCamera.h"
#include "fakes/FakeLoopbackIo.h"
#include "fakes/FakeProcessRunner.h"
#include "fakes/FakeVideoDeviceLayer.h"
#include "fakes/MemorySettings.h"
#include "model/AppModel.h"
#include "platform/ExtensionInstaller.h"

namespace tavorix::fakes {

// The real program on fakes, for the demo: the demo camera on a fake device layer, a fake
// loopback device labelled "Tavorix" behind the real virtual camera output, the settings in
// memory, and both libraries and their trash in a temporary folder, seeded with two clips and
// two backgrounds. The folder goes with the demo unless TAVORIX_DEMO_KEEP is 1.
// Segmentation is the real model. The installer asks a process runner that never answers.
// Thread: the main thread; it must outlive the model made from its parts.
class DemoSetup {
public:
    static Result<std::unique_ptr<DemoSetup>, std::string> make();
    ~DemoSetup();

    // Once: the model's parts over this setup.
    AppModel::Parts modelParts();
    std::unique_ptr<ExtensionInstaller> installer();

    DemoCamera& camera() { return *camera_; }
    const QString& folder() const { return folderPath_; }

private:
    DemoSetup() = default;

    QTemporaryDir folder_;
    QString folderPath_;
    std::shared_ptr<FakeVideoDeviceLayer> devices_ = std::make_shared<FakeVideoDeviceLayer>();
    std::shared_ptr<FakeLoopbackIo> loopback_ = std::make_shared<FakeLoopbackIo>();
    std::shared_ptr<MemorySettings::State> settings_ = std::make_shared<MemorySettings::State>();
    std::vector<FakeProcessRunner::Run> runs_;
    std::unique_ptr<DemoCamera> camera_;
};

}  // namespace tavorix::fakes
