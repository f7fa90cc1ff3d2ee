#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/Result.h"

namespace tavorix {

// Finds the model files at run time. The folders, in order: the TAVORIX_MODELS_DIR
// environment variable, next to the executable (<exe dir>/../models, <exe dir>/models,
// <exe dir>/../share/tavorix/models), and the installed program's data folder.
class ModelLocator {
public:
    static constexpr const char* segmentationModel = "selfie_segmentation_landscape.tflite";
    static constexpr const char* faceDetectionModel = "face_detection_short_range.tflite";

    // The folders searched, in order.
    static std::vector<std::filesystem::path> folders();
    // The installed program's data folder (<prefix>/share/tavorix/models), searched last.
    static std::filesystem::path dataFolder();
    // The first of `folders` that holds `fileName`; an error naming the file otherwise.
    static Result<std::filesystem::path, std::string> find(
        const std::string& fileName,
        const std::vector<std::filesystem::path>& folders = ModelLocator::folders());
};

}  // namespace tavorix
