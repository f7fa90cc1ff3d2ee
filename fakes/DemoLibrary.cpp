/*
 * Fills a clip store and a background store with drawn demo content, each only if it is empty.
 * Pictures and movies are first written to a temporary folder, then handed to the stores through
 * their add methods. Both stores are opened before anything is generated, so a failure to open
 * either one adds nothing. The first failure ends the seeding with its text as the error; items
 * added before it are not removed here.
 */
#include "fakes/DemoLibrary.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include "fakes/DemoCamera.h"
#include "fakes/TestMovies.h"
#include "fakes/TestPictures.h"
#include "library/BackgroundStore.h"
#include "library/ClipStore.h"

namespace tavorix::fakes {

namespace {

// A sky over hills, or a sunset over the sea: simple pictures that read as places.
QImage backgroundPicture(bool sunset) {
    QImage picture(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 700);
    sky.setColorAt(0, sunset ? QColor(70, 40, 110) : QColor(70, 140, 220));
    sky.setColorAt(1, sunset ? QColor(250, 150, 80) : QColor(190, 225, 250));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    if (sunset) {
        painter.setBrush(QColor(255, 210, 120));
        painter.drawEllipse(QPointF(960, 700), 150, 150);
        // Painted after the sun, whose disc spans y = 550 to 850, so the sea hides its lower half
        // and the horizon lies at 700.
        painter.fillRect(QRect(0, 700, 1920, 380), QColor(30, 50, 90));
    } else {
        painter.setBrush(QColor(80, 150, 80));
        painter.drawEllipse(QPointF(500, 1250), 1000, 560);
        painter.setBrush(QColor(60, 125, 70));
        painter.drawEllipse(QPointF(1500, 1300), 1000, 580);
    }
    return picture;
}

}  // namespace

Result<bool, std::string> seedDemoLibrary(const QString& clipFolder,
                                          const QString& backgroundFolder) {
    auto clips = ClipStore::open(clipFolder);
    if (!clips)
        return clips.error().description.toStdString();
    auto backgrounds = BackgroundStore::open(backgroundFolder);
    if (!backgrounds)
        return backgrounds.error().description.toStdString();
    // The folder and its files are deleted when this object goes out of scope, so nothing may
    // depend on them after the return.
    QTemporaryDir work;
    if (!work.isValid())
        return std::string("no temporary folder");

    if ((*backgrounds)->items().isEmpty()) {
        for (const bool sunset : {false, true}) {
            const QString path = work.filePath(sunset ? "naplemente.png" : "domboldal.png");
            if (!backgroundPicture(sunset).save(path))
                return std::string("cannot write ") + path.toStdString();
            if (auto added = (*backgrounds)->add(path); !added)
                return added.error().description.toStdString();
        }
    }
    if ((*clips)->clips().empty()) {
        const struct {
            const char* name;
            long firstFrame;
        } recordings[] = {{"Felvétel – dec. 29. 9:41", 0}, {"Felvétel – dec. 30. 10:15", 90}};
        for (const auto& recording : recordings) {
            // Both recordings use this path in turn, so one must be added to the store before the
            // next is written.
            const QString movie = work.filePath("recording.mov");
            TestMovie clip;
            clip.width = 640;
            clip.height = 360;
            // 150 frames over the 5 seconds given to the store make 30 a second.
            clip.frames = 150;
            // The second clip starts at scene frame 90, so it shows frames 90 to 239 and the first
            // 0 to 149. Scaling 1920 × 1080 to 640 × 360 divides both sides by 3, so ignoring the
            // aspect ratio distorts nothing.
            clip.draw = [first = recording.firstFrame](int index) {
                return bufferOf(
                    DemoCamera::scene(first + index)
                        .scaled(640, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            };
            if (!clip.write(movie))
                return std::string("cannot write the demo clip");
            ClipStore::Recording made{.name = recording.name, .duration = 5};
            const auto added = (*clips)->add(movie, made);
            if (!added)
                return added.error().description.toStdString();
            (*clips)->makeThumbnail(*added).waitForFinished();
        }
    }
    return true;
}

}  // namespace tavorix::fakes
