#pragma once

#include <memory>
#include <optional>

#include "base/PixelBuffer.h"
#include "imaging/values/Size.h"

namespace tavorix {

class FrameRenderer;

// The preview frames at the size the view shows them, so that no one scales a full frame on
// every tick: each new frame is shrunk once by area averaging into a pooled buffer of that size,
// filling it and cropped as the view fills itself; a frame sent again keeps its preview.
// Queue: the engine's.
class PreviewScaler {
public:
    PreviewScaler();
    ~PreviewScaler();
    PreviewScaler(const PreviewScaler&) = delete;
    PreviewScaler& operator=(const PreviewScaler&) = delete;

    // In pixels of the view; an empty or impossible size: frames pass as they are.
    void setSize(Size pixels);
    // The preview of `frame`; none when no buffer was free for it.
    std::optional<PixelBuffer> preview(const PixelBuffer& frame);

private:
    std::unique_ptr<FrameRenderer> renderer_;  // none: frames pass as they are
    PixelBuffer shrunkFrom_;                   // the frame `shrunk_` was made of
    PixelBuffer shrunk_;
};

}  // namespace tavorix
