// Background-library commands that read movies:
//   tavorix-tool add-video FILE DIR             imports a video into the library in DIR, printing
//                                               its progress and then the new file's name;
//                                               Ctrl+C stops it, leaving the library as it was
//   tavorix-tool match MOVIE SECONDS CANDIDATE…  which still shows in MOVIE at SECONDS
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <stop_token>

#include "ToolCommand.h"
#include "library/BackgroundStore.h"

namespace tavorix::tool {
namespace {

std::atomic<bool> interrupted = false;
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void interrupt(int) {
    interrupted = true;
}

int addVideo(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: tavorix-tool add-video FILE DIR\n");
        return 2;
    }
    auto store = BackgroundStore::open(QString::fromStdString(files[1]));
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(store.error().description));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    std::stop_source stop;
    const auto previous = std::signal(SIGINT, interrupt);
    auto future = (*store)->addVideo(
        QString::fromStdString(files[0]),
        [](double fraction) {
            std::fprintf(stderr, "\rprogress %3.0f%%", fraction * 100);
            std::fflush(stderr);
        },
        stop.get_token());
    // The signal only raises the flag; the stop is requested from here.
    while (!future.isFinished()) {
        if (interrupted)
            stop.request_stop();
        QThread::msleep(20);
    }
    std::signal(SIGINT, previous);
    const auto added = future.result();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::fprintf(stderr, "\n");
    if (!added && added.error().kind == LibraryError::Kind::cancelled) {
        std::fprintf(stderr, "Az importálás megszakadt.\n");
        return 130;
    }
    if (!added) {
        std::fprintf(stderr, "%s\n", qPrintable(added.error().description));
        return 1;
    }
    std::printf("%s\n", qPrintable(QFileInfo(*added).fileName()));
    std::fprintf(stderr, "import_ms=%.0f\n", ms);
    return 0;
}

int match(const std::vector<std::string>& arguments) {
    const auto values = positional(arguments);
    bool isNumber = false;
    const double seconds =
        values.size() >= 2 ? QString::fromStdString(values[1]).toDouble(&isNumber) : 0;
    if (values.size() < 2 || !isNumber) {
        std::fprintf(stderr, "usage: tavorix-tool match MOVIE SECONDS CANDIDATE…\n");
        return 2;
    }
    QStringList candidates;
    for (std::size_t i = 2; i < values.size(); ++i)
        candidates.append(QString::fromStdString(values[i]));
    const auto recognition =
        BackgroundStore::recognise(QString::fromStdString(values[0]), seconds, candidates);
    if (!recognition) {
        std::printf("none (a filmnek nincs képkockája %g mp-nél)\n", seconds);
        return 0;
    }
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const auto& score = recognition->scores[std::size_t(i)];
        if (score) {
            std::printf("%6.2f  %s\n", *score, qPrintable(candidates[i]));
        } else {
            std::printf("  skip  %s\n", qPrintable(candidates[i]));
        }
    }
    std::printf("%s\n", recognition->best ? qPrintable(candidates[*recognition->best]) : "none");
    return 0;
}

const ToolCommand::Registration addVideoRegistration("add-video", "FILE DIR", addVideo);
const ToolCommand::Registration matchRegistration("match", "MOVIE SECONDS CANDIDATE…", match);

}  // namespace
}  // namespace tavorix::tool
