/*
 * Runs person segmentation and face detection on files from the command line and registers four
 * commands for it. The still commands load a picture, pass it to a segmenter or detector made for
 * that run, and write a PNG or print one line a face. A movie instead goes frame by frame through
 * one segmenter into a writer, and the unfinished output is discarded when writing fails. The
 * benchmark uses a generated frame and needs no input. Bad arguments return 2, failed work returns
 * 1.
 */
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <sched.h>

#include "BackgroundOption.h"
#include "InputKind.h"
#include "MedianTime.h"
#include "OutputMovie.h"
#include "ToolCommand.h"
#include "capture/BackgroundCompositor.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/exec/RenderContext.h"
#include "playback/FFmpegMovieReader.h"
#include "vision/FaceDetector.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::tool {

namespace {

// A still file as a BGRA frame (premultiplied ARGB32 is B, G, R, A in memory here).
std::optional<PixelBuffer> loadFrame(const std::string& path) {
    QImage image(QString::fromStdString(path));
    if (image.isNull())
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Built after the conversion, so the source rows are known to hold 4 bytes a pixel, whatever
    // the file's own depth was.
    auto frame = PixelBuffer::create(image.width(), image.height(), PixelBuffer::Format::BGRA8);
    if (!frame)
        return std::nullopt;
    // Copied row by row through each side's own row pointer, so the two buffers need not have the
    // same stride.
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(frame->row(y), image.constScanLine(y), std::size_t(image.width()) * 4);
    }
    return frame;
}

// The mask movie of a movie, as the camera side segments it: each frame fitted to 1920 × 1080,
// one segmenter for the whole sequence (so the temporal smoothing is on), each mask stretched
// to the frame as grey.
int segmentMovie(const std::string& in, const std::string& out) {
    // Checked before anything is opened, so a bad name returns 2 without touching either file.
    if (!isMovieName(in, out))
        return 2;
    auto reader = FFmpegMovieReader::open(QString::fromStdString(in), {});
    if (!reader) {
        std::fprintf(stderr, "Nem sikerült beolvasni a fájlt: %s. %s\n", in.c_str(),
                     reader.error().description.toUtf8().constData());
        return 1;
    }
    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        std::fprintf(stderr, "%s\n", segmenter.error().c_str());
        return 1;
    }
    const Size size{1920, 1080};
    const auto writer = createOutputMovie(out, size, 6'000'000);
    if (!writer)
        return 1;
    FrameRenderer frames(size);
    FrameRenderer masks(size);
    // count holds the frames appended to the movie, failed those that gave no mask, whether the
    // fitting or the segmenter failed.
    long count = 0, failed = 0;
    double end = 0;
    // Flicker: the mean change of a mask value from one frame to the next, in levels of 255.
    std::optional<PixelBuffer> previous;
    // Sum of absolute differences over all compared mask values; compared is how many there were.
    // If 2 of 4 values change by 10, the flicker is 20 / 4 = 5.
    double change = 0;
    long compared = 0;
    while (const auto input = (*reader)->next()) {
        const auto person = frames.pixels(Image::fromPixelBuffer(input->pixels).aspectFill(size));
        const auto mask = person ? (*segmenter)->personMask(*person) : std::nullopt;
        // A failed frame leaves previous alone, so the next mask is compared with the last one
        // that was made.
        if (!mask) {
            ++failed;
            continue;
        }
        // The first mask has nothing to be compared with, and masks of different sizes have no
        // matching pixels.
        if (previous && previous->width() == mask->width() &&
            previous->height() == mask->height()) {
            for (int y = 0; y < mask->height(); ++y) {
                for (int x = 0; x < mask->width(); ++x)
                    change += std::abs(int(mask->row(y)[x]) - int(previous->row(y)[x]));
            }
            compared += long(mask->width()) * mask->height();
        }
        // Stored before the rendering, so a mask that can't be drawn still serves as the next
        // one's reference.
        previous = mask;
        // The axes scale separately so that the mask fills the frame whatever its shape: a 480 ×
        // 270 mask grows by 4 both ways.
        const auto grey = masks.render(Image::fromPixelBuffer(*mask).transformed(
            AffineTransform::scale(size.width / mask->width(), size.height / mask->height())));
        if (!grey)
            continue;
        // The input frame's own time is kept, so a skipped frame leaves a gap and doesn't pull
        // later masks forward out of step with the source.
        if (auto appended = writer->append(*grey, MediaTime::fromSeconds(input->time, 600));
            !appended) {
            std::fprintf(stderr, "Nem sikerült elmenteni a fájlt: %s. %s\n", out.c_str(),
                         appended.error().description.toUtf8().constData());
            return discardMovie(out);
        }
        // The last frame needs an end as well as a start and is given 1/30 s: one at 2.0 s ends
        // the movie at about 2.033 s.
        end = input->time + 1.0 / 30;
        ++count;
    }
    // Nothing was appended, so there is no movie to finish. The reader's failure, if it has one,
    // is added to tell an unreadable stream from frames without a usable mask.
    if (count == 0) {
        const auto failure = (*reader)->failure();
        std::fprintf(stderr, "A(z) %s egyetlen képkockájából sem sikerült kivágni a személyt%s%s\n",
                     in.c_str(), failure ? ": " : "",
                     failure ? failure->description.toUtf8().constData() : "");
        return discardMovie(out);
    }
    if (auto finished = writer->finish(MediaTime::fromSeconds(end, 600)); !finished) {
        std::fprintf(stderr, "Nem sikerült lezárni a fájlt: %s. %s\n", out.c_str(),
                     finished.error().description.toUtf8().constData());
        return discardMovie(out);
    }
    // A movie with one mask has compared nothing; the test avoids 0 / 0 and prints 0.000.
    std::printf("frames=%ld failed=%ld flicker=%.3f\n", count, failed,
                compared ? change / double(compared) : 0.0);
    return 0;
}

// A picture gives its mask as a picture; a movie its mask movie.
int segment(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: tavorix-tool segment IN OUT.png | IN.mov OUT.mov\n");
        return 2;
    }
    // The input alone decides the path. Only a picture leaves the switch; the other kinds return
    // inside it.
    switch (inputKind(QString::fromStdString(files[0]))) {
        case InputKind::movie:
            return segmentMovie(files[0], files[1]);
        case InputKind::unknown:
            std::fprintf(stderr,
                         "Nem sikerült beolvasni a fájlt: %s. Ez se nem kép, se nem film.\n",
                         files[0].c_str());
            return 1;
        case InputKind::picture:
            break;
    }
    const auto frame = loadFrame(files[0]);
    if (!frame) {
        std::fprintf(stderr, "Nem sikerült beolvasni a képet: %s. A kép sérült.\n",
                     files[0].c_str());
        return 1;
    }
    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        std::fprintf(stderr, "%s\n", segmenter.error().c_str());
        return 1;
    }
    const auto mask = (*segmenter)->personMask(*frame);
    if (!mask) {
        std::fprintf(stderr, "Nem sikerült kivágni a személyt a képből.\n");
        return 1;
    }
    // QImage pads each scan line to a multiple of 4 bytes, so a mask 254 wide has 256-byte lines
    // and can't be copied as one block.
    QImage small(mask->width(), mask->height(), QImage::Format_Grayscale8);
    for (int y = 0; y < mask->height(); ++y) {
        std::memcpy(small.scanLine(y), mask->row(y), std::size_t(mask->width()));
    }
    // The mask covers the whole photo even if its proportions differ, so stretching each axis on
    // its own puts it back over the right pixels.
    const QImage full = small.scaled(frame->width(), frame->height(), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
    // The format is given explicitly, so the file is a PNG whatever extension the name has.
    if (!full.save(QString::fromStdString(files[1]), "PNG")) {
        std::fprintf(stderr, "Nem sikerült elmenteni a képet: %s\n", files[1].c_str());
        return 1;
    }
    return 0;
}

// Prints one line for each face found. A picture without faces prints nothing and returns 0, while
// a failed detection returns 1.
int faces(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    if (files.size() != 1) {
        std::fprintf(stderr, "usage: tavorix-tool faces IN\n");
        return 2;
    }
    const auto frame = loadFrame(files[0]);
    if (!frame) {
        std::fprintf(stderr, "Nem sikerült beolvasni a képet: %s\n", files[0].c_str());
        return 1;
    }
    auto detector = FaceDetector::create();
    if (!detector) {
        std::fprintf(stderr, "%s\n", detector.error().c_str());
        return 1;
    }
    const auto found = (*detector)->faces(*frame);
    if (!found) {
        std::fprintf(stderr, "Nem sikerült az arcfelismerés.\n");
        return 1;
    }
    for (const DetectedFace& face : *found) {
        std::printf(
            "{\"x\": %.4f, \"y\": %.4f, \"width\": %.4f, \"height\": %.4f, \"roll\": %.4f, "
            "\"score\": %.4f}\n",
            face.box.x, face.box.y, face.box.width, face.box.height, face.roll, face.score);
    }
    return 0;
}

// Like the live camera side: the frame aspect-filled to 1920 × 1080, its person mask, the
// background composited behind the person.
int composite(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    const std::string usage =
        "usage: tavorix-tool composite IN OUT.png --background none|blur:S|image:FILE\n";
    if (files.size() != 2) {
        std::fprintf(stderr, "%s", usage.c_str());
        return 2;
    }
    const Size size{1920, 1080};
    // Parsed before the input is read, so an unusable background returns 2 even if the picture is
    // missing too. The size passed is the one the person is rendered at.
    const auto background = parseBackground(option(arguments, "background", "none"), size);
    if (!background) {
        std::fprintf(stderr, "Ez a háttér nem használható.\n%s", usage.c_str());
        return 2;
    }
    const auto input = Image::fromFile(QString::fromStdString(files[0]));
    if (!input) {
        std::fprintf(stderr, "Nem sikerült beolvasni a képet: %s\n", files[0].c_str());
        return 1;
    }
    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        std::fprintf(stderr, "%s\n", segmenter.error().c_str());
        return 1;
    }
    FrameRenderer renderer(size);
    // The compositor takes over the segmenter here; the local variable must not be used for
    // segmenting afterwards.
    BackgroundCompositor compositor(std::move(*segmenter));
    const auto person = renderer.render(input->aspectFill(size));
    if (!person) {
        std::fprintf(stderr, "Nem sikerült előállítani a képkockát.\n");
        return 1;
    }
    const auto result = compositor.composite(*person, *background, std::nullopt);
    if (!result) {
        std::fprintf(stderr, "Nem készült kép: nem sikerült kivágni a személyt a képből.\n");
        return 1;
    }
    const QImage bitmap = RenderContext::renderBitmap(*result, Rect::ofSize(size));
    if (!bitmap.save(QString::fromStdString(files[1]), "PNG")) {
        std::fprintf(stderr, "Nem sikerült elmenteni a képet: %s\n", files[1].c_str());
        return 1;
    }
    return 0;
}

// A 1920 × 1080 frame with some structure in it.
PixelBuffer benchFrame() {
    PixelBuffer frame = *PixelBuffer::create(1920, 1080, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < frame.height(); ++y) {
        uint8_t* row = frame.row(y);
        for (int x = 0; x < frame.width(); ++x) {
            // The divisors keep each ramp within a byte, so none wraps: 1919 / 8 = 239, 1079 / 5 =
            // 215 and (1919 + 1079) / 12 = 249.
            row[4 * x] = uint8_t(x / 8);
            row[4 * x + 1] = uint8_t(y / 5);
            row[4 * x + 2] = uint8_t((x + y) / 12);
            // Full opacity makes the premultiplied and plain colour values the same.
            row[4 * x + 3] = 255;
        }
    }
    return frame;
}

// Prints the median time of one segmentation and of one face detection, both on the same frame;
// creating the models and the frame isn't timed.
int benchVision(const std::vector<std::string>&) {
    // One core: the process stays on the core it starts on.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    // Must come before the models are created: on Linux a new thread inherits its creator's
    // affinity, so threads started from here on share the one core.
    sched_setaffinity(0, sizeof(one), &one);

    auto segmenter = PersonSegmenter::create();
    auto detector = FaceDetector::create();
    if (!segmenter || !detector) {
        // If both failed, only the segmenter's error is printed.
        std::fprintf(stderr, "%s\n", (!segmenter ? segmenter.error() : detector.error()).c_str());
        return 1;
    }
    const PixelBuffer frame = benchFrame();
    const double segmentMs = medianMilliseconds([&] { (*segmenter)->personMask(frame); });
    const double facesMs = medianMilliseconds([&] { (*detector)->faces(frame); });
    std::printf("segment_ms=%.2f faces_ms=%.2f\n", segmentMs, facesMs);
    return 0;
}

// These objects have namespace scope, so they are constructed during start-up, before main looks a
// command up.
const ToolCommand::Registration segmentCommand("segment", "IN OUT.png | IN.mov OUT.mov", segment);
const ToolCommand::Registration facesCommand("faces", "IN", faces);
const ToolCommand::Registration compositeCommand("composite",
                                                 "IN OUT.png --background none|blur:S|image:FILE",
                                                 composite);
const ToolCommand::Registration benchCommand("bench-vision", "", benchVision);

}  // namespace

}  // namespace tavorix::tool
