#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "ToolCommand.h"
#include "imaging/exec/FrameRenderer.h"
#include "playback/LoopPlayer.h"

namespace tavorix::tool {
namespace {

constexpr Size outputSize{1920, 1080};

// Plays a movie as the engine would, asking the loop player once per frame period from player
// time 0, and writes the pictures at the given player times. The loader's work is done at once,
// before the request that hands it over returns, so each picture is the frame due at its time
// and never one the loader had not caught up with yet.
int runLoop(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    bool fadeOk = false;
    const double fade = QString::fromStdString(option(arguments, "fade", "0.5")).toDouble(&fadeOk);
    std::vector<std::pair<QString, double>> times;
    for (const QString& text :
         QString::fromStdString(option(arguments, "times")).split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double t = text.trimmed().toDouble(&ok);
        if (!ok) {
            times.clear();
            break;
        }
        times.emplace_back(text.trimmed(), t);
    }
    if (files.size() != 2 || !fadeOk || times.empty()) {
        std::fprintf(stderr, "usage: tavorix-tool loop IN.mov --fade F --times T1,T2,... OUTDIR\n");
        return 2;
    }
    const QString directory = QString::fromStdString(files[1]);
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "Nem sikerült létrehozni a mappát: %s\n", files[1].c_str());
        return 1;
    }

    auto opened = LoopPlayer::open(
        QString::fromStdString(files[0]), fade, [] { return 0.0; },
        [](std::function<void()> work) { work(); });
    if (!opened) {
        std::fprintf(stderr, "A klip nem játszható le: %s. %s\n", files[0].c_str(),
                     opened.error().description.toUtf8().constData());
        return 1;
    }
    LoopPlayer& player = **opened;
    std::printf("duration=%.3f fade=%.3f period=%.3f\n", player.duration(), player.fade(),
                player.period());

    FrameRenderer renderer(outputSize);
    double asked = 0;
    int written = 0;
    for (const auto& [text, t] : times) {
        while (asked + 1.0 / 30 < t) {
            asked += 1.0 / 30;
            player.picture(asked);
        }
        asked = t;
        const auto image = player.image(t);
        const auto pixels = image ? renderer.render(image->aspectFill(outputSize)) : std::nullopt;
        if (!pixels) {
            std::printf("%s: nincs kép\n", text.toUtf8().constData());
            continue;
        }
        const QImage bitmap(pixels->data(), pixels->width(), pixels->height(),
                            qsizetype(pixels->bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
        const QString file = QDir(directory).filePath(text + ".png");
        if (!bitmap.save(file)) {
            std::fprintf(stderr, "Nem sikerült elmenteni a képet: %s\n", file.toUtf8().constData());
            return 1;
        }
        ++written;
    }
    std::printf("wrote %d pictures to %s\n", written, files[1].c_str());
    return 0;
}

const ToolCommand::Registration registration(
    "loop", "IN.mov --fade F --times T1,T2,... OUTDIR  write the loop's pictures at player times",
    runLoop);

}  // namespace
}  // namespace tavorix::tool
