#include "platform/LoopbackModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>

#include "output/SystemDeviceIo.h"
#include "output/VirtualCameraOutput.h"

namespace tavorix {
namespace {

// A module list (modules.dep: "path: dependencies", modules.builtin: "path") naming the
// loopback module.
bool listsLoopback(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const QByteArray modulePath = line.left(line.indexOf(':')).trimmed();
        const QByteArray name = modulePath.mid(modulePath.lastIndexOf('/') + 1);
        if (name.startsWith("v4l2loopback.ko"))
            return true;
    }
    return false;
}

}  // namespace

bool LoopbackModule::hasDevice(const QString& label) const {
    return std::any_of(devices.begin(), devices.end(),
                       [&](const Device& d) { return d.label == label; });
}

bool LoopbackModule::offersDynamicDevices() const {
    return loaded && version >= QVersionNumber(0, 13);
}

LoopbackModule LoopbackModule::probe(DeviceIo& io, const QString& root) {
    const QDir base(root);
    const QString modules = base.filePath("lib/modules/" + QSysInfo::kernelVersion());
    const QString loadedPath = base.filePath("sys/module/v4l2loopback");

    LoopbackModule module;
    module.loaded = QFileInfo::exists(loadedPath);
    module.installed = module.loaded || listsLoopback(modules + "/modules.dep") ||
                       listsLoopback(modules + "/modules.builtin");
    QFile version(loadedPath + "/version");
    if (version.open(QIODevice::ReadOnly)) {
        module.version = QVersionNumber::fromString(QString::fromUtf8(version.readAll()).trimmed());
    }
    for (const auto& device : VirtualCameraOutput::devices(io)) {
        // A device showing both sides at once was made without exclusive caps.
        module.devices.push_back({device.number, QString::fromStdString(device.label),
                                  !(device.outputs && device.captures)});
    }
    return module;
}

LoopbackModule LoopbackModule::probe() {
    return probe(*SystemDeviceIo::shared());
}

}  // namespace tavorix
