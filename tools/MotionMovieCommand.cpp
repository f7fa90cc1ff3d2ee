#include <QImage>
#include <QPainter>
#include <cstdio>
#include <functional>
#include <optional>

#include "CameraNoise.h"
#include "OutputMovie.h"
#include "SeenMap.h"
#include "TestMotion.h"
#include "ToolCommand.h"
#include "WalkScene.h"
#include "imaging/values/Size.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::tool {
namespace {

const char* const usage =
    "usage: tavorix-tool motion-movie PHOTO OUT.mov --motion pan|still|jump [--noise S]\n"
    "       tavorix-tool motion-movie PHOTO OUT.mov --motion walk --room ROOMPHOTO "
    "--true-room ROOM.png --seen SEEN.png [--noise S]\n";

// The photo is shown 1300 px square (a face of a 512 px portrait about 240 px wide), its top
// 110 px above the frame, on a plain wall.
constexpr double side_px = 1300;
constexpr double top_px = -110;
const QColor wall(120, 118, 110);

// Paints the picture of movie time t (without noise) into the frame.
using Painter = std::function<void(QImage& frame, double t)>;

// Writes the motion's frames, each painted, given noise and handed to `seen` (when there is
// one) before it is encoded; the status.
int writeFrames(const std::string& out, const TestMotion& motion, const Painter& paint,
                CameraNoise& noise, const std::function<void(double t)>& seen) {
    const auto writer = createOutputMovie(out, outputSize, 10'000'000);
    if (!writer)
        return 1;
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
    const int frames = int(motion.seconds() * 30);
    for (int i = 0; i < frames; ++i) {
        paint(frame, i / 30.0);
        noise.addTo(frame);
        if (seen)
            seen(i / 30.0);
        if (auto appended = writer->append(*pixels, MediaTime::make(i, 30)); !appended) {
            std::fprintf(stderr, "Nem sikerült elmenteni a fájlt: %s. %s\n", out.c_str(),
                         appended.error().description.toUtf8().constData());
            return discardMovie(out);
        }
    }
    if (auto finished = writer->finish(MediaTime::make(frames, 30)); !finished) {
        std::fprintf(stderr, "Nem sikerült lezárni a fájlt: %s. %s\n", out.c_str(),
                     finished.error().description.toUtf8().constData());
        return discardMovie(out);
    }
    return 0;
}

// A photo moving on a plain wall, for measuring how steadily the costume follows the face.
int writePhotoMovie(const QImage& photo, const std::string& out, const TestMotion& motion,
                    CameraNoise& noise) {
    // The photo's travel is centred in the frame.
    const double start = (outputSize.width - side_px - motion.offset(motion.seconds())) / 2;
    const Painter paint = [&](QImage& frame, double t) {
        frame.fill(wall);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(start + motion.offset(t), top_px, side_px, side_px), photo);
    };
    const int status = writeFrames(out, motion, paint, noise, {});
    if (status == 0)
        std::printf("frames=%d\n", int(motion.seconds() * 30));
    return status;
}

bool save(const QImage& picture, const std::string& path) {
    if (picture.save(QString::fromStdString(path), "PNG"))
        return true;
    std::fprintf(stderr, "Nem sikerült elmenteni a képet: %s\n", path.c_str());
    return false;
}

// The photo's person walking across a room photo and standing still, for measuring what a
// vanish shows where they were: besides the movie, the true room and the map of what was seen.
int writeWalkMovie(const QImage& photo, const std::vector<std::string>& arguments,
                   const std::string& out, const TestMotion& motion, CameraNoise& noise) {
    const std::string roomFile = option(arguments, "room");
    const std::string trueRoom = option(arguments, "true-room");
    const std::string seenFile = option(arguments, "seen");
    if (roomFile.empty() || trueRoom.empty() || seenFile.empty()) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const QImage room(QString::fromStdString(roomFile));
    if (room.isNull()) {
        std::fprintf(stderr, "Nem sikerült beolvasni a képet: %s\n", roomFile.c_str());
        return 1;
    }
    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        std::fprintf(stderr, "%s\n", segmenter.error().c_str());
        return 1;
    }
    const auto scene = WalkScene::create(photo, room, **segmenter);
    if (!scene) {
        std::fprintf(stderr, "Nem sikerült kivágni a személyt a képből.\n");
        return 1;
    }
    SeenMap seen(scene->room().size());
    const Painter paint = [&](QImage& frame, double t) { scene->paint(frame, motion, t); };
    const int status = writeFrames(out, motion, paint, noise,
                                   [&](double t) { seen.add(scene->coverage(motion, t)); });
    if (status != 0)
        return status;
    const QImage map = seen.map();
    if (!save(scene->room().convertToFormat(QImage::Format_RGB32), trueRoom) ||
        !save(map, seenFile))
        return 1;
    long parts[3] = {0, 0, 0};
    for (int y = 0; y < map.height(); ++y) {
        const uchar* level = map.constScanLine(y);
        for (int x = 0; x < map.width(); ++x)
            ++parts[int(SeenMap::partOf(level[x]))];
    }
    std::printf("frames=%d seen-before=%ld never-seen=%ld\n", int(motion.seconds() * 30),
                parts[int(SeenMap::Part::seenBefore)], parts[int(SeenMap::Part::neverSeen)]);
    return 0;
}

// A 30 fps movie of a photo moving as the motion says, with camera-like noise.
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
    CameraNoise noise(*sigma);
    if (motion->kind == TestMotion::Kind::walk)
        return writeWalkMovie(photo, arguments, files[1], *motion, noise);
    return writePhotoMovie(photo, files[1], *motion, noise);
}

const ToolCommand::Registration registration(
    "motion-movie",
    "PHOTO OUT.mov --motion pan|still|jump|walk [--room ROOMPHOTO --true-room ROOM.png "
    "--seen SEEN.png] [--noise S]  a 4 s movie of a photo panning, still or jumping 200 px, or "
    "an 8 s one of its person walking across a room photo and standing, with camera-like "
    "noise (4 levels)",
    runMotionMovie);

}  // namespace
}  // namespace tavorix::tool
