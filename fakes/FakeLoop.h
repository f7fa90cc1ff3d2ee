#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "imaging/recipe/Image.h"
#include "imaging/recipe/PictureSource.h"

namespace tavorix::fakes {

// A loop source whose pictures the test hands out one by one; none when it has none.
class FakeLoop : public PictureSource {
public:
    std::optional<Image> image(double now) override {
        std::lock_guard lock(mutex);
        asked.push_back(now);
        if (onImage)
            onImage();
        if (pictures.empty())
            return keepLast ? last : std::nullopt;
        last = pictures.front();
        pictures.erase(pictures.begin());
        return last;
    }
    std::mutex mutex;
    std::vector<Image> pictures;
    std::optional<Image> last;
    bool keepLast = true;
    std::vector<double> asked;
    std::function<void()> onImage;  // runs inside each request (to make requests take time)
};

}  // namespace tavorix::fakes
