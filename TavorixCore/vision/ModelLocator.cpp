#include "vision/ModelLocator.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace tavorix {

std::vector<std::filesystem::path> ModelLocator::folders() {
    std::vector<std::filesystem::path> result;
    if (const char* fromEnvironment = std::getenv("TAVORIX_MODELS_DIR");
        fromEnvironment && *fromEnvironment) {
        result.emplace_back(fromEnvironment);
    }
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path here = executable.parent_path();
        result.push_back(here / ".." / "models");
        result.push_back(here / "models");
        result.push_back(here / ".." / "share" / "tavorix" / "models");
    }
    result.push_back(dataFolder());
    return result;
}

std::filesystem::path ModelLocator::dataFolder() {
    return TAVORIX_DATA_MODELS_DIR;
}

Result<std::filesystem::path, std::string> ModelLocator::find(
    const std::string& fileName, const std::vector<std::filesystem::path>& folders) {
    std::vector<std::filesystem::path> searched;
    for (const auto& folder : folders) {
        std::error_code error;
        const std::filesystem::path candidate = folder / fileName;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate.lexically_normal();
        }
        const auto normal = folder.lexically_normal();
        if (std::find(searched.begin(), searched.end(), normal) == searched.end()) {
            searched.push_back(normal);
        }
    }
    std::string list;
    for (const auto& folder : searched)
        list += (list.empty() ? "" : ", ") + folder.string();
    return "a modellfájl nem található: " + fileName + " (keresve: " + list + ")";
}

}  // namespace tavorix
