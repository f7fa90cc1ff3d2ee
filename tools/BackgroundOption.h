#pragma once

#include <optional>
#include <string>

#include "capture/Background.h"
#include "imaging/values/Size.h"

namespace tavorix::tool {

// The background named on the command line: none, blur:S or image:FILE (the picture
// aspect-filled to size); none when the text is not one of these or the picture is unreadable.
std::optional<Background> parseBackground(const std::string& text, Size size = {1920, 1080});

}  // namespace tavorix::tool
