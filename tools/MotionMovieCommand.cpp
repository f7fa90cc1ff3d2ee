#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "OutputMovie.h"
#include "TestMotion.h"
#include "ToolCommand.h"
#include "imaging/Size.h"

namespace tavorix::tool {
namespace {

const char* const usage =
    "usage: tavorix-tool motion-movie PHOTO OUT.mov --motion pan|still|jump [--noise S]\n";

// The photo is shown 1300 px square (a face of a 512 px portrait about 240 px wide), its top
// 110 px above the frame, on a plain wall.
constexpr double side_px = 1300;
constexpr double top_px = -110;
const QColor wall(120, 118, 110);

// Camera-like noise: each channel of each pixel moved by a near-Gaussian amount (the sum of
// four uniform bytes) of standard deviation `sigma` levels, fresh in every frame.
class Noise {
public:
    explicit Noise(double sigma) : scale_(sigma / 147.8) {}

    void addTo(QImage& frame) {
        for (int y = 0; y < frame.height(); ++y) {
            uint8_t* p = frame.scanLine(y);
            for (int x = 0; x < frame.width(); ++x, p += 4) {
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t(std::clamp(p[c] + next(), 0, 255));
            }
        }
    }

private:
    int next() {
        if (left_ == 0) {
            state_ ^= state_ << 13;
            state_ ^= state_ >> 7;
            state_ ^= state_ << 17;
            bits_ = state_;
            left_ = 2;
        }
        int sum = 0;
        for (int i = 0; i < 4; ++i, bits_ >>= 8)
            sum += int(bits_ & 0xff);
        --left_;
        return int(std::lround((sum - 510) * scale_));
    }

    double scale_;
    uint64_t state_ = 0x9e3779b97f4a7c15ull;
    uint64_t bits_ = 0;
    int left_ = 0;
};

// A 4 s, 30 fps movie of a photo moving as the motion says, for measuring how steadily the
// costume follows the face.
int runMotionMovie(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    const auto motion = TestMotion::parse(option(arguments, "motion"));
    const auto sigma = numberOption(arguments, "noise", 4);
    if (files.size() != 2 || !motion || !sigma || *sigma < 0) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const QImage photo = QImage(QString::fromStdString(files[0]))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (photo.isNull()) {
        std::fprintf(stderr, "Nem sikerült beolvasni a képet: %s\n", files[0].c_str());
        return 1;
    }
    const auto writer = createOutputMovie(files[1], outputSize, 10'000'000);
    if (!writer)
        return 1;
    // The photo's travel is centred in the frame.
    const double start = (outputSize.width - side_px - motion->offset(TestMotion::seconds)) / 2;
    Noise noise(*sigma);
    // Each frame is painted straight into one buffer (premultiplied ARGB32 is B, G, R, A in
    // memory here); the writer has encoded it before the next frame is painted.
    const auto pixels = PixelBuffer::create(int(outputSize.width), int(outputSize.height),
                                            PixelBuffer::Format::BGRA8);
    if (!pixels) {
        std::fprintf(stderr, "Elfogyott a memória.\n");
        return 1;
    }
    QImage frame(pixels->data(), pixels->width(), pixels->height(),
                 qsizetype(pixels->bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
    const int frames = int(TestMotion::seconds * 30);
    for (int i = 0; i < frames; ++i) {
        frame.fill(wall);
        {
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(start + motion->offset(i / 30.0), top_px, side_px, side_px),
                              photo);
        }
        noise.addTo(frame);
        if (auto appended = writer->append(*pixels, MediaTime::make(i, 30)); !appended) {
            std::fprintf(stderr, "Nem sikerült elmenteni a fájlt: %s. %s\n", files[1].c_str(),
                         appended.error().description.toUtf8().constData());
            return 1;
        }
    }
    if (auto finished = writer->finish(MediaTime::make(frames, 30)); !finished) {
        std::fprintf(stderr, "Nem sikerült lezárni a fájlt: %s. %s\n", files[1].c_str(),
                     finished.error().description.toUtf8().constData());
        return 1;
    }
    std::printf("frames=%d\n", frames);
    return 0;
}

const ToolCommand::Registration registration(
    "motion-movie",
    "PHOTO OUT.mov --motion pan|still|jump [--noise S]  a 4 s movie of a photo "
    "panning, still or jumping 200 px, with camera-like noise (4 levels)",
    runMotionMovie);

}  // namespace
}  // namespace tavorix::tool
