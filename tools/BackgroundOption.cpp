#include "BackgroundOption.h"

#include <QString>
#include <cstdlib>

namespace tavorix::tool {

std::optional<Background> parseBackground(const std::string& text, Size size) {
    if (text.empty() || text == "none")
        return Background::none();
    if (text.rfind("blur:", 0) == 0) {
        char* end = nullptr;
        const double strength = std::strtod(text.c_str() + 5, &end);
        if (end == text.c_str() + 5 || *end != '\0')
            return std::nullopt;
        return Background::blurred(strength);
    }
    if (text.rfind("image:", 0) == 0) {
        const auto picture = Image::fromFile(QString::fromStdString(text.substr(6)));
        if (!picture)
            return std::nullopt;
        return Background::still(picture->aspectFill(size));
    }
    return std::nullopt;
}

}  // namespace tavorix::tool
