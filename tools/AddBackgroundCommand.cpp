// tavorix-tool add-background FILE DIR: imports a still into the background library in DIR and
// prints the new file's name (the import time goes to stderr).
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

#include "ToolCommand.h"
#include "library/BackgroundStore.h"

namespace tavorix::tool {
namespace {

int addBackground(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: tavorix-tool add-background FILE DIR\n");
        return 2;
    }
    auto store = BackgroundStore::open(QString::fromStdString(files[1]));
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(store.error().description));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const auto added = (*store)->add(QString::fromStdString(files[0]));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!added) {
        std::fprintf(stderr, "%s\n", qPrintable(added.error().description));
        return 1;
    }
    std::printf("%s\n", qPrintable(QFileInfo(*added).fileName()));
    std::fprintf(stderr, "import_ms=%.1f\n", ms);
    return 0;
}

const ToolCommand::Registration registration("add-background", "FILE DIR", addBackground);

}  // namespace
}  // namespace tavorix::tool
