// tavorix-tool clips [DIR]: opens the clip library in DIR (the program's own library when none)
// as the program does, adopting orphaned movies, and lists its clips newest first: id, name,
// duration and whether the background is in the recorded frames. A damaged index is kept beside
// the library and the list rebuilt, as the program does, and the tool says so first; a library
// that cannot be opened at all (its folder cannot be made, its index cannot be read) ends with
// its error text and status 1.
#include <QString>
#include <cstdio>

#include "ToolCommand.h"
#include "library/ClipStore.h"

namespace tavorix::tool {
namespace {

const char* backgroundText(const std::optional<bool>& hasBackground) {
    if (!hasBackground)
        return "-";
    return *hasBackground ? "yes" : "no";
}

int clips(const std::vector<std::string>& arguments) {
    const auto directories = positional(arguments);
    if (directories.size() > 1) {
        std::fprintf(stderr, "usage: tavorix-tool clips [DIR]\n");
        return 2;
    }
    const QString directory = directories.empty() ? ClipStore::defaultDirectory()
                                                  : QString::fromStdString(directories[0]);
    auto store = ClipStore::open(directory);
    if (!store) {
        std::fprintf(stderr, "A klipkönyvtár nem nyitható meg: %s\n%s\n", qPrintable(directory),
                     qPrintable(store.error().description));
        return 1;
    }
    if (const auto& copy = store.value()->damagedIndex())
        std::printf("%s\n", qPrintable(ClipStore::rebuiltNotice(*copy)));
    std::printf("%-36s  %9s  %-10s  %s\n", "id", "duration", "background", "name");
    for (const Clip& clip : store.value()->clips()) {
        std::printf("%-36s  %8.3fs  %-10s  %s\n", qPrintable(clip.idText()), clip.duration,
                    backgroundText(clip.hasBackground), qPrintable(clip.name));
    }
    std::printf("%zu clips in %s\n", store.value()->clips().size(), qPrintable(directory));
    return 0;
}

const ToolCommand::Registration registration("clips", "[DIR]", clips);

}  // namespace
}  // namespace tavorix::tool
