#include "platform/LoopbackModule.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include "fakes/FakeLoopbackIo.h"

namespace tavorix {
namespace {

using fakes::FakeLoopbackIo;

class LoopbackModuleTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    FakeLoopbackIo io;

    void write(const QString& path, const QByteArray& text) {
        const QString full = root.filePath(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString modules(const QString& file) {
        return "lib/modules/" + QSysInfo::kernelVersion() + "/" + file;
    }
};

TEST_F(LoopbackModuleTest, NothingInstalledNothingLoaded) {
    write(modules("modules.dep"),
          "kernel/drivers/media/usb/uvc/uvcvideo.ko.xz: videodev.ko\n"
          "kernel/drivers/media/v4l2loopbackish.ko:\n");
    const auto module = LoopbackModule::probe(io, root.path());
    EXPECT_FALSE(module.installed);
    EXPECT_FALSE(module.loaded);
    EXPECT_FALSE(module.offersDynamicDevices());
}

TEST_F(LoopbackModuleTest, FindsTheModuleFileOfTheRunningKernel) {
    for (const char* line : {"updates/dkms/v4l2loopback.ko.xz: kernel/videodev.ko.xz\n",
                             "kernel/drivers/media/v4l2-core/v4l2loopback.ko:\n"}) {
        SCOPED_TRACE(line);
        write(modules("modules.dep"), QByteArray("kernel/a.ko:\n") + line);
        const auto module = LoopbackModule::probe(io, root.path());
        EXPECT_TRUE(module.installed);
        EXPECT_FALSE(module.loaded);
    }
    // A module built only for another kernel does not count.
    write(modules("modules.dep"), "");
    write("lib/modules/0.0.0-other/modules.dep", "updates/dkms/v4l2loopback.ko:\n");
    EXPECT_FALSE(LoopbackModule::probe(io, root.path()).installed);
}

TEST_F(LoopbackModuleTest, ReadsTheLoadedVersionAndItsDevices) {
    struct Case {
        const char* version;
        bool dynamic;
    };
    for (const Case c : {Case{"0.12.7", false}, Case{"0.13.2", true}, Case{"0.15.1-1", true}}) {
        SCOPED_TRACE(c.version);
        write("sys/module/v4l2loopback/version", QByteArray(c.version) + "\n");
        io.add("video10", "OBS Virtual Camera");
        io.add("video2", "Dummy video device (0x0001)").exclusiveCaps = false;
        auto& webcam = io.add("video0", "Integrated Camera");
        webcam.driver = "uvcvideo";
        webcam.sysfsDriver = "uvcvideo";
        const auto module = LoopbackModule::probe(io, root.path());
        EXPECT_TRUE(module.loaded);
        EXPECT_TRUE(module.installed);
        EXPECT_EQ(module.offersDynamicDevices(), c.dynamic);
        EXPECT_EQ(module.devices,
                  (std::vector<LoopbackModule::Device>{{2, "Dummy video device (0x0001)", false},
                                                       {10, "OBS Virtual Camera", true}}));
        EXPECT_TRUE(module.hasDevice("OBS Virtual Camera"));
        EXPECT_FALSE(module.hasDevice("Tavorix"));
        EXPECT_EQ(io.node("video0")->opens, 0);  // a camera is never opened to look at it
    }
}

}  // namespace
}  // namespace tavorix
