/*
 * Checks how VirtualCameraOutput finds a loopback device, sets its format, writes frames to it and
 * lets it go, with a fake in place of the real V4L2 nodes. A test adds nodes by name and card
 * label, calls connect, send and disconnect, and reads open files, formats and frames back from
 * the nodes. Two labels are recognised, "Tavorix" ahead of "OBS Virtual Camera". A send that fails
 * either costs one frame and keeps the connection or, when the device has gone, disconnects and
 * leaves it to a later connect to look again.
 */
#include "output/VirtualCameraOutput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "fakes/FakeLoopbackIo.h"
#include "fakes/TestPictures.h"

namespace tavorix {
namespace {

using fakes::FakeLoopbackIo;

// YUYV takes two bytes a pixel, so a full image is 4147200 bytes.
constexpr std::size_t imageBytes = 1920 * 1080 * 2;

// The default size is the one the output accepts; a test passes another size to have the frame
// turned down.
SampleBuffer solidSample(QColor colour, int width = 1920, int height = 1080) {
    return *SampleBuffer::make(fakes::solidBuffer(width, height, colour), MediaTime::make(1, 30));
}

class VirtualCameraOutputTest : public ::testing::Test {
protected:
    // Held by both the test and the output, so a node can be inspected or made to fail while it is
    // connected.
    std::shared_ptr<FakeLoopbackIo> io = std::make_shared<FakeLoopbackIo>();

    VirtualCameraOutput makeOutput(bool simulateMissing = false) {
        return VirtualCameraOutput(io, simulateMissing);
    }
    // A real camera, which the output must leave alone whatever its label.
    void addWebcam(const std::string& name, const std::string& card = "HD Webcam") {
        auto& node = io->add(name, card);
        // The drivers and capabilities mark the node as a camera, while its label may be the very
        // one the output looks for.
        node.driver = "uvcvideo";
        node.sysfsDriver = "uvcvideo";
        node.deviceCaps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    }
};

// The preferred device is added last and has the highest number, so neither order nor number can
// explain the choice.
TEST_F(VirtualCameraOutputTest, PrefersItsOwnDeviceOverObsAndConfiguresIt) {
    addWebcam("video0");
    io->add("video2", "OBS Virtual Camera");
    io->add("video11", "Tavorix");
    auto output = makeOutput();

    EXPECT_TRUE(output.connect());
    EXPECT_EQ(output.target(), VirtualCameraOutput::own);
    EXPECT_EQ(output.devicePath(), "/dev/video11");

    const auto& own = *io->node("video11");
    EXPECT_EQ(own.openFiles, 1);
    EXPECT_EQ(io->node("video2")->openFiles, 0);
    EXPECT_EQ(io->node("video0")->openFiles, 0);
    ASSERT_TRUE(own.format);
    EXPECT_EQ(own.format->width, 1920u);
    EXPECT_EQ(own.format->height, 1080u);
    EXPECT_EQ(own.format->pixelformat, unsigned(V4L2_PIX_FMT_YUYV));
    // The colour fields have to agree with the BT.709 limited-range values that the conversion
    // writes, or programs reading the device would show wrong colours.
    EXPECT_EQ(own.format->colorspace, unsigned(V4L2_COLORSPACE_REC709));
    EXPECT_EQ(own.format->ycbcr_enc, unsigned(V4L2_YCBCR_ENC_709));
    EXPECT_EQ(own.format->quantization, unsigned(V4L2_QUANTIZATION_LIM_RANGE));
    ASSERT_TRUE(own.timePerFrame);
    // A frame lasts 1/30 s, which is 30 frames a second.
    EXPECT_EQ(own.timePerFrame->numerator, 1u);
    EXPECT_EQ(own.timePerFrame->denominator, 30u);
}

TEST_F(VirtualCameraOutputTest, ConnectsToObsWhenItIsTheOnlyKnownDevice) {
    // A loopback device with an unknown label is passed over, although it comes first.
    io->add("video3", "Dummy video device (0x0000)");
    io->add("video4", "OBS Virtual Camera");
    auto output = makeOutput();

    EXPECT_TRUE(output.connect());
    EXPECT_EQ(output.target(), VirtualCameraOutput::obs);
    EXPECT_EQ(output.devicePath(), "/dev/video4");
}

TEST_F(VirtualCameraOutputTest, NeverConnectsADeviceThatTakesNoFrames) {
    // Another producer holds this one: with exclusive caps it shows only its capture side.
    auto& held = io->add("video5", "Tavorix");
    held.readyForOutput = false;
    held.readyForCapture = true;
    addWebcam("video6", "Tavorix");  // not a loopback device at all
    auto output = makeOutput();

    EXPECT_FALSE(output.connect());
    EXPECT_FALSE(output.target());
    // Whatever the search opened has to be closed again, and a device that was turned down must
    // not have its format changed.
    EXPECT_EQ(io->node("video5")->openFiles, 0);
    EXPECT_FALSE(io->node("video5")->format);
    EXPECT_FALSE(io->node("video6")->format);

    // Each connect searches anew, so the same output finds a device that appears after a failed
    // attempt.
    io->add("video7", "OBS Virtual Camera");
    EXPECT_TRUE(output.connect());
    EXPECT_EQ(output.target(), VirtualCameraOutput::obs);
}

TEST_F(VirtualCameraOutputTest, MovesOnWhenADeviceRefusesTheFormat) {
    // The preferred device matches by label but fails when the format is set, so the refusal comes
    // after it has been selected. It must be closed before the next one is tried.
    io->add("video1", "Tavorix").formatError = EBUSY;
    io->add("video2", "OBS Virtual Camera");
    auto output = makeOutput();

    EXPECT_TRUE(output.connect());
    EXPECT_EQ(output.target(), VirtualCameraOutput::obs);
    EXPECT_EQ(io->node("video1")->openFiles, 0);
}

TEST_F(VirtualCameraOutputTest, OnlyExactlyOneSimulatesAMissingCamera) {
    struct Case {
        const char* value;
        bool simulates;
    };
    // The comparison is with the whole string: "11" and " 1" fail although they contain a 1. The
    // null pointer stands for a variable that is not set.
    const Case cases[] = {{"1", true},   {"true", false}, {"0", false},    {"", false},
                          {" 1", false}, {"11", false},   {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(VirtualCameraOutput::simulatesMissing(c.value), c.simulates);
    }
}

TEST_F(VirtualCameraOutputTest, SimulatedMissingCameraNeverConnectsNorIsAvailable) {
    io->add("video1", "Tavorix");
    auto output = makeOutput(true);

    EXPECT_FALSE(output.connect());
    // A second attempt must not get past the simulation.
    EXPECT_FALSE(output.connect());
    EXPECT_FALSE(output.target());
    EXPECT_EQ(io->node("video1")->openFiles, 0);
    // With the same node present, the flag alone decides between nothing and the installed device.
    EXPECT_FALSE(VirtualCameraOutput::available(*io, true));
    EXPECT_EQ(VirtualCameraOutput::available(*io, false), VirtualCameraOutput::own);
}

TEST_F(VirtualCameraOutputTest, AvailableNamesThePreferredInstalledDevice) {
    EXPECT_FALSE(VirtualCameraOutput::available(*io, false));
    io->add("video9", "OBS Virtual Camera");
    EXPECT_EQ(VirtualCameraOutput::available(*io, false), VirtualCameraOutput::obs);
    // Installed but busy with another producer still counts as installed.
    auto& held = io->add("video10", "Tavorix");
    held.readyForOutput = false;
    held.readyForCapture = true;
    // Here available() and connect() differ: a held device is named as installed, while connect()
    // passes over it. The answer is found without leaving a file open.
    EXPECT_EQ(VirtualCameraOutput::available(*io, false), VirtualCameraOutput::own);
    EXPECT_EQ(io->node("video10")->openFiles, 0);
}

TEST_F(VirtualCameraOutputTest, DisconnectWhenNotConnectedTouchesNothing) {
    io->add("video1", "Tavorix");
    auto output = makeOutput();
    // Counted after construction, so that only calls made by disconnect() would show.
    const long before = io->calls();
    output.disconnect();
    EXPECT_EQ(io->calls(), before);
    EXPECT_FALSE(output.target());
}

TEST_F(VirtualCameraOutputTest, ConnectWhenConnectedTouchesNothing) {
    io->add("video1", "Tavorix");
    auto output = makeOutput();
    ASSERT_TRUE(output.connect());
    // An open connection makes connect() return true at once, without a new search or a second
    // open file.
    const long before = io->calls();
    EXPECT_TRUE(output.connect());
    EXPECT_EQ(io->calls(), before);
    EXPECT_EQ(io->node("video1")->openFiles, 1);
}

TEST_F(VirtualCameraOutputTest, SendWritesOneWholeConvertedImage) {
    io->add("video1", "Tavorix");
    auto output = makeOutput();
    EXPECT_FALSE(output.send(solidSample(QColor(255, 0, 0))));  // not connected yet
    ASSERT_TRUE(output.connect());

    EXPECT_TRUE(output.send(solidSample(QColor(255, 0, 0))));
    const auto& node = *io->node("video1");
    EXPECT_EQ(node.framesWritten, 1);
    ASSERT_EQ(node.lastFrame.size(), imageBytes);
    // One pair of red pixels in the byte order Y, U, Y, V.
    const uint8_t red[4] = {63, 102, 63, 240};
    // The first, middle and last pixel pairs are sampled. The offsets are multiples of 4, so each
    // begins at a Y byte, and the last one shows that the image was converted to its end.
    for (std::size_t offset : {std::size_t(0), imageBytes / 2, imageBytes - 4}) {
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(node.lastFrame[offset + i], red[i], 1);
    }
    // The send before connecting returned false but is not counted as a dropped frame.
    EXPECT_EQ(output.droppedFrames(), 0);
}

TEST_F(VirtualCameraOutputTest, DropsAFrameOfTheWrongSizeAndStaysConnected) {
    io->add("video1", "Tavorix");
    auto output = makeOutput();
    ASSERT_TRUE(output.connect());
    // The size is checked before anything is written: the frame counts as dropped, none reaches
    // the node, and the device is kept.
    EXPECT_FALSE(output.send(solidSample(QColor(0, 0, 0), 1280, 720)));
    EXPECT_EQ(io->node("video1")->framesWritten, 0);
    EXPECT_EQ(output.target(), VirtualCameraOutput::own);
    EXPECT_EQ(output.droppedFrames(), 1);
}

TEST_F(VirtualCameraOutputTest, AWriteThatWouldBlockDropsTheFrameAtOnce) {
    auto& node = io->add("video1", "Tavorix");
    auto output = makeOutput();
    ASSERT_TRUE(output.connect());

    node.writeError = EAGAIN;
    // Taken after connecting, so the difference is exactly what send() does.
    const long before = io->calls();
    EXPECT_FALSE(output.send(solidSample(QColor(30, 20, 10))));
    EXPECT_EQ(io->calls(), before + 1);  // one write, no retry
    EXPECT_EQ(output.target(), VirtualCameraOutput::own);
    EXPECT_EQ(output.droppedFrames(), 1);

    // Once the device takes data again, the next frame goes through on the same connection.
    node.writeError = 0;
    EXPECT_TRUE(output.send(solidSample(QColor(30, 20, 10))));
    EXPECT_EQ(node.framesWritten, 1);
}

TEST_F(VirtualCameraOutputTest, AShortWriteDropsTheFrameAndStaysConnected) {
    auto& node = io->add("video1", "Tavorix");
    auto output = makeOutput();
    ASSERT_TRUE(output.connect());
    // The node takes only 2073600 of the 4147200 bytes. That counts as a dropped frame, not as a
    // lost device.
    node.writeLimit = imageBytes / 2;
    EXPECT_FALSE(output.send(solidSample(QColor(0, 0, 0))));
    EXPECT_EQ(output.target(), VirtualCameraOutput::own);
    EXPECT_EQ(output.droppedFrames(), 1);
}

TEST_F(VirtualCameraOutputTest, AVanishedDeviceDisconnectsAndALaterConnectFindsAnother) {
    for (int error : {ENODEV, EIO, ENXIO}) {
        SCOPED_TRACE(std::strerror(error));
        // Each error gets a fresh fake, since the previous round left its nodes removed or broken.
        io = std::make_shared<FakeLoopbackIo>();
        io->add("video1", "Tavorix");
        io->add("video2", "OBS Virtual Camera");
        auto output = makeOutput();
        ASSERT_TRUE(output.connect());
        ASSERT_EQ(output.target(), VirtualCameraOutput::own);

        // ENODEV is played by taking the node away, the other two by a node that stays but fails
        // its writes.
        if (error == ENODEV) {
            io->remove("video1");  // the node itself is gone
        } else {
            io->node("video1")->writeError = error;
        }
        EXPECT_FALSE(output.send(solidSample(QColor(0, 0, 0))));
        EXPECT_FALSE(output.target());
        // The path is cleared along with the target, so neither names a device that is no longer
        // held.
        EXPECT_TRUE(output.devicePath().empty());
        // The node is null in the ENODEV round, so these checks apply only where it still exists.
        if (auto* own = io->node("video1")) {
            EXPECT_EQ(own->openFiles, 0);
            own->deviceCaps = V4L2_CAP_VIDEO_CAPTURE;  // still broken: no longer offered
        }

        EXPECT_TRUE(output.connect());
        EXPECT_EQ(output.target(), VirtualCameraOutput::obs);
        EXPECT_TRUE(output.send(solidSample(QColor(0, 0, 0))));
        EXPECT_EQ(io->node("video2")->framesWritten, 1);
    }
}

TEST_F(VirtualCameraOutputTest, EndingTheOutputReleasesTheDevice) {
    io->add("video1", "Tavorix");
    {
        // The block ends the output's life without a disconnect(), leaving the release to its
        // destructor.
        auto output = makeOutput();
        ASSERT_TRUE(output.connect());
        EXPECT_EQ(io->node("video1")->openFiles, 1);
    }
    EXPECT_EQ(io->node("video1")->openFiles, 0);
}

TEST_F(VirtualCameraOutputTest, DisconnectReleasesTheDeviceAndClearsTheTarget) {
    io->add("video1", "Tavorix");
    auto output = makeOutput();
    ASSERT_TRUE(output.connect());
    output.disconnect();
    EXPECT_FALSE(output.target());
    EXPECT_EQ(io->node("video1")->openFiles, 0);
    // After a disconnect, sending fails just as before the first connect, and nothing reaches the
    // node.
    EXPECT_FALSE(output.send(solidSample(QColor(0, 0, 0))));
    EXPECT_EQ(io->node("video1")->framesWritten, 0);
}

TEST_F(VirtualCameraOutputTest, EveryLaterConnectFindsTheNodeAgain) {
    // Both driver versions must go through the same cycle of connecting, sending and releasing.
    for (const auto version : {FakeLoopbackIo::Driver::v0_12_7, FakeLoopbackIo::Driver::v0_13}) {
        SCOPED_TRACE(version == FakeLoopbackIo::Driver::v0_12_7 ? "0.12.7" : "0.13");
        io = std::make_shared<FakeLoopbackIo>();
        io->add("video1", "Tavorix").version = version;
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(run);
            // A new output each time, as after a restart of the program.
            auto output = makeOutput();
            ASSERT_TRUE(output.connect());
            EXPECT_TRUE(output.send(solidSample(QColor(10, 20, 30))));
            EXPECT_FALSE(io->node("video1")->readyForOutput);  // consumers see a camera
            output.disconnect();
            // Disconnecting has to end the stream and turn the node back into one that takes
            // frames; otherwise the next search would pass over it as held by another producer.
            EXPECT_FALSE(io->node("video1")->streaming);
            ASSERT_TRUE(VirtualCameraOutput::devices(*io).front().outputs);
            // The same output must be able to reconnect too, not only the new one made in the next
            // run.
            ASSERT_TRUE(output.connect());
            output.disconnect();
        }
    }
}

TEST_F(VirtualCameraOutputTest, EachFrameIsOneImageWhateverBufferSizeTheDriverAnswers) {
    for (const auto version : {FakeLoopbackIo::Driver::v0_12_7, FakeLoopbackIo::Driver::v0_13}) {
        io = std::make_shared<FakeLoopbackIo>();
        io->add("video1", "Tavorix").version = version;
        auto output = makeOutput();
        ASSERT_TRUE(output.connect());
        EXPECT_TRUE(output.send(solidSample(QColor(0, 0, 0))));
        // The bytes marked as used must be one image, 4147200, with either version. The buffer's
        // own length does not count.
        EXPECT_EQ(io->node("video1")->lastBytesUsed, imageBytes);
        EXPECT_EQ(output.droppedFrames(), 0);
    }
}

TEST_F(VirtualCameraOutputTest, LookingForDevicesNeverOpensACamera) {
    addWebcam("video0");
    addWebcam("video1", "Tavorix");
    io->add("video2", "OBS Virtual Camera");
    auto output = makeOutput();

    EXPECT_EQ(VirtualCameraOutput::available(*io, false), VirtualCameraOutput::obs);
    // Only the loopback node is listed; the camera with the matching label is left out with the
    // other one.
    EXPECT_EQ(VirtualCameraOutput::devices(*io).size(), 1u);
    EXPECT_TRUE(output.connect());
    // Compares opens, not openFiles: a camera that was opened and closed again would show no open
    // file either.
    EXPECT_EQ(io->node("video0")->opens, 0);
    EXPECT_EQ(io->node("video1")->opens, 0);
}

}  // namespace
}  // namespace tavorix
