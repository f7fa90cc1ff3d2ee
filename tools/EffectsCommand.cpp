/*
 * Runs the effects over a picture or a movie and writes the result as the same sort of file.
 * runEffects() checks the arguments, builds one pipeline and picks writePicture() or writeMovie()
 * by the input's content. Both step an effect clock of 1/30 s a frame, and set the choices for
 * that time before each frame goes through the pipeline. The pipeline's effect renderer is kept
 * for the whole run, so frames must go through in time order. Exit status is 2 for wrong usage and
 * 1 for failed input or processing.
 */
#include <QImage>
#include <QString>
#include <cmath>
#include <cstdio>

#include "BackgroundOption.h"
#include "EffectChoices.h"
#include "EffectPipeline.h"
#include "InputKind.h"
#include "OutputMovie.h"
#include "ToolCommand.h"
#include "imaging/exec/RenderContext.h"
#include "playback/FFmpegMovieReader.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::tool {
namespace {

constexpr double frame_s = 1.0 / 30;
const char* const usage =
    "usage: tavorix-tool effects IN OUT [--costume C] [--walker W] [--vanish V [--at S]] "
    "[--look L]... [--background none|blur:S|image:FILE] [--seconds N]\n";

// None for text that is not a number, so that a bad value can be told from a real 0.
std::optional<double> number(const std::string& text) {
    bool ok = false;
    const double value = QString::fromStdString(text).toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The choices in force at engine time `now`: the vanish is asked for from `at` on.
void choose(EffectRenderer& effects, const EffectChoices& choices, double now) {
    effects.setCostume(choices.costume);
    effects.setWalker(choices.walker);
    effects.setVanish(choices.vanishAt(now));
    effects.setLooks(choices.looks);
}

// The face the costume follows in frame i, one line a frame.
void printFace(const std::optional<Face>& face, long i) {
    if (face) {
        std::printf("frame=%ld face=%.2f,%.2f width=%.2f roll=%.4f\n", i, face->center.x,
                    face->center.y, face->width, face->roll);
    } else {
        std::printf("frame=%ld face=none\n", i);
    }
}

// Plays the still from time 0 up to `seconds` instead of rendering that one moment, so the effects
// pass through all the frames before it; only the last good frame is saved.
int writePicture(EffectPipeline& pipeline, const EffectChoices& choices, const Image& picture,
                 double seconds, const std::string& out) {
    std::optional<PixelBuffer> last;
    // The loop includes the frame at `seconds` itself: 1 s gives 30, hence 31 passes at times 0/30
    // to 30/30, and 0 s still gives one pass.
    const long frames = std::lround(seconds * 30);
    for (long i = 0; i <= frames; ++i) {
        const double now = double(i) * frame_s;
        choose(pipeline.effects(), choices, now);
        // A failed frame leaves the earlier one in place, so the run fails only when no frame at
        // all came out.
        if (auto frame = pipeline.frame(picture, now))
            last = *frame;
    }
    if (!last) {
        std::fprintf(stderr,
                     "Nem készült kép: a személy kivágása vagy a kép előállítása nem sikerült.\n");
        return 1;
    }
    if (choices.costume) {
        if (const auto& face = pipeline.effects().face()) {
            std::printf("face=%.0f,%.0f width=%.0f roll=%.2f\n", face->center.x, face->center.y,
                        face->width, face->roll);
        } else {
            std::printf("face=none\n");
        }
    }
    const QImage bitmap =
        RenderContext::renderBitmap(Image::fromPixelBuffer(*last), Rect::ofSize(outputSize));
    if (!bitmap.save(QString::fromStdString(out))) {
        std::fprintf(stderr, "Nem sikerült elmenteni a képet: %s\n", out.c_str());
        return 1;
    }
    return 0;
}

// Reads, dresses and appends one frame at a time, so the movie is never held in memory as a whole.
// Once the writer exists, failures leave through discardMovie(), whose result becomes the exit
// status.
int writeMovie(EffectPipeline& pipeline, const EffectChoices& choices, const std::string& in,
               double seconds, const std::string& out) {
    if (!isMovieName(in, out))
        return 2;
    auto reader = FFmpegMovieReader::open(QString::fromStdString(in), {});
    if (!reader) {
        std::fprintf(stderr, "Nem sikerült beolvasni a fájlt: %s. %s\n", in.c_str(),
                     reader.error().description.toUtf8().constData());
        return 1;
    }
    const auto writer = createOutputMovie(out, outputSize, 10'000'000);
    if (!writer)
        return 1;
    long written = 0, dropped = 0, end = 0;
    for (long i = 0;; ++i) {
        const double now = double(i) * frame_s;
        // A negative limit means the whole movie. Otherwise the limit is exclusive: with 2 s,
        // frames 0 to 59 are taken and frame 60, at 2.0 s, ends the loop before it is read.
        if (seconds >= 0 && now >= seconds)
            break;
        const auto input = (*reader)->next();
        if (!input)
            break;
        // The clock comes from the frame's index, not from any time the input carries, so the
        // choices and the pipeline see steps of exactly one frame.
        choose(pipeline.effects(), choices, now);
        const auto frame = pipeline.frame(Image::fromPixelBuffer(input->pixels), now);
        if (choices.costume)
            printFace(pipeline.effects().face(), i);
        if (!frame) {
            ++dropped;
            continue;
        }
        // The time is taken from i, not from `written`, so a dropped frame leaves a gap and later
        // ones keep their place: if frame 2 fails, frames 0, 1 and 3 stand at 0/30, 1/30 and 3/30.
        if (auto appended = writer->append(*frame, MediaTime::make(i, 30)); !appended) {
            std::fprintf(stderr, "Nem sikerült elmenteni a fájlt: %s. %s\n", out.c_str(),
                         appended.error().description.toUtf8().constData());
            return discardMovie(out);
        }
        ++written;
        // One past the last frame written, so that frame gets its full 1/30 s; dropped frames at
        // the tail do not lengthen the movie.
        end = i + 1;
    }
    // Reached when the input gave no frame and also when every frame was dropped; the reader's own
    // error is added only if it has one.
    if (written == 0) {
        const auto failure = (*reader)->failure();
        std::fprintf(stderr, "A(z) %s egyetlen képkockája sem használható%s%s\n", in.c_str(),
                     failure ? ": " : "", failure ? failure->description.toUtf8().constData() : "");
        return discardMovie(out);
    }
    if (auto finished = writer->finish(MediaTime::make(end, 30)); !finished) {
        std::fprintf(stderr, "Nem sikerült lezárni a fájlt: %s. %s\n", out.c_str(),
                     finished.error().description.toUtf8().constData());
        return discardMovie(out);
    }
    std::printf("frames=%ld dropped=%ld\n", written, dropped);
    return 0;
}

// Every effect on real footage, offline: a picture as a still sequence (OUT is its frame at
// --seconds), or a movie frame by frame at 30 fps effect time (OUT is a movie; with a costume,
// a line a frame gives the face it follows).
int runEffects(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    const auto choices = EffectChoices::parse(arguments);
    const auto background = parseBackground(option(arguments, "background", "none"), outputSize);
    // No --seconds: a picture gives its frame at 1 s, a movie goes to its end.
    const auto seconds = number(option(arguments, "seconds", "-1"));
    // The default of -1 parses as a number, so only unreadable text for --seconds lands here; any
    // negative value acts as if the option were left out.
    if (files.size() != 2 || !choices || !background || !seconds) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        std::fprintf(stderr, "%s\n", segmenter.error().c_str());
        return 1;
    }
    EffectPipeline pipeline(std::make_unique<BackgroundCompositor>(std::move(*segmenter)),
                            *background, std::make_unique<EffectRenderer>());
    switch (inputKind(QString::fromStdString(files[0]))) {
        case InputKind::picture: {
            const auto picture = Image::fromFile(QString::fromStdString(files[0]));
            // The kind was told from the first bytes alone, so a picture can still fail to decode
            // here.
            if (!picture) {
                std::fprintf(stderr, "Nem sikerült beolvasni a képet: %s. A kép sérült.\n",
                             files[0].c_str());
                return 1;
            }
            return writePicture(pipeline, *choices, *picture, *seconds < 0 ? 1 : *seconds,
                                files[1]);
        }
        case InputKind::movie:
            return writeMovie(pipeline, *choices, files[0], *seconds, files[1]);
        case InputKind::unknown:
            break;
    }
    std::fprintf(stderr, "Nem sikerült beolvasni a fájlt: %s. Ez se nem kép, se nem film.\n",
                 files[0].c_str());
    return 1;
}

const ToolCommand::Registration registration(
    "effects",
    "IN OUT [--costume C] [--walker W] [--vanish V [--at S]] [--look L]... "
    "[--background none|blur:S|image:FILE] [--seconds N]  the effects on a picture or a movie",
    runEffects);

}  // namespace
}  // namespace tavorix::tool
