// tavorix-tool vcam-feed [--seconds N]: feeds a moving test pattern into the preferred virtual
// camera at 30 fps, reconnecting every 2 s while none is connected, as the engine does.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "ToolCommand.h"
#include "base/MediaClock.h"
#include "base/PixelBuffer.h"
#include "base/SampleBuffer.h"
#include "output/VirtualCameraOutput.h"

namespace tavorix::tool {
namespace {

using Clock = std::chrono::steady_clock;

void drawPattern(const PixelBuffer& pixels, long frame) {
    QImage image(pixels.data(), pixels.width(), pixels.height(), int(pixels.bytesPerRow()),
                 QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                           Qt::magenta, Qt::red,    Qt::blue, Qt::black};
    const int barWidth = image.width() / 8;
    for (int i = 0; i < 8; ++i) {
        painter.fillRect(i * barWidth, 0, barWidth, image.height() * 2 / 3, bars[i]);
    }
    painter.fillRect(0, image.height() * 2 / 3, image.width(), image.height() / 3,
                     QColor(40, 40, 40));
    const int travel = image.width() - 200;
    const int x = int(frame * 8 % (2 * travel));
    painter.fillRect(x < travel ? x : 2 * travel - x, image.height() * 2 / 3 + 40, 200, 200,
                     Qt::white);
    QFont font;
    font.setPixelSize(72);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, image.height() - 140, image.width() - 40, 120),
                     Qt::AlignRight | Qt::AlignVCenter, QString("Tavorix %1").arg(frame));
}

int feedVirtualCamera(const std::vector<std::string>& arguments) {
    const std::string secondsText = option(arguments, "seconds", "10");
    char* end = nullptr;
    const double seconds = std::strtod(secondsText.c_str(), &end);
    if (end == secondsText.c_str() || *end != '\0' || !(seconds > 0)) {
        std::fprintf(stderr, "A --seconds értéke pozitív szám legyen.\n");
        return 2;
    }
    auto pixels = PixelBuffer::create(VirtualCameraOutput::width, VirtualCameraOutput::height,
                                      PixelBuffer::Format::BGRA8);
    VirtualCameraOutput output;
    const auto period = std::chrono::nanoseconds(1'000'000'000 / 30);
    const auto start = Clock::now();
    auto lastAttempt = start - std::chrono::seconds(3);
    long frames = 0, sent = 0;
    std::vector<double> sendMs;
    for (auto deadline = start; deadline < start + std::chrono::duration<double>(seconds);
         deadline += period, ++frames) {
        std::this_thread::sleep_until(deadline);
        if (!output.target() && Clock::now() - lastAttempt > std::chrono::seconds(2)) {
            lastAttempt = Clock::now();
            if (output.connect()) {
                std::printf("feeding %s (%s)\n", output.target()->name.c_str(),
                            output.devicePath().c_str());
            } else {
                std::printf("Nincs virtuális kamera, amelyre képet lehetne küldeni%s\n",
                            VirtualCameraOutput::simulateMissing()
                                ? " (TAVORIX_SIMULATE_NO_CAMERA=1)."
                                : "; 2 másodpercenként újra próbálkozik.");
            }
        }
        if (!output.target())
            continue;
        drawPattern(*pixels, frames);
        const auto sample = SampleBuffer::make(*pixels, MediaClock::hostTime());
        const auto before = Clock::now();
        const bool taken = output.send(*sample);
        sendMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        if (taken) {
            ++sent;
        } else if (!output.target()) {
            std::printf("the virtual camera went away after %ld frames\n", sent);
        }
    }
    std::sort(sendMs.begin(), sendMs.end());
    std::printf("%ld frames sent, %ld dropped", sent, output.droppedFrames());
    if (!sendMs.empty()) {
        std::printf("; send median %.2f ms, max %.2f ms", sendMs[sendMs.size() / 2], sendMs.back());
    }
    std::printf("\n");
    return sent > 0 ? 0 : 1;
}

const ToolCommand::Registration registration("vcam-feed", "[--seconds N]", feedVirtualCamera);

}  // namespace
}  // namespace tavorix::tool
