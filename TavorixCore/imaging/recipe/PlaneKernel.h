#pragma once

#include <cstddef>

#include "imaging/recipe/KernelPlanes.h"

namespace tavorix {

// A per-pixel kernel that works on whole rows of planes (KernelPlanes) rather than one pixel
// at a time: the form in which the effects' kernels run, vectorised. Plain function pointers,
// so that the code behind them may be compiled for a chosen instruction set.
struct PlaneKernel {
    // How an input is materialised.
    enum class Input { colour, mask };

    // Floats of working memory the kernel needs for one render, from the planes' geometry
    // alone (their pointers are not set yet); null: none.
    std::size_t (*workspaceFloats)(const KernelPlanes& planes) = nullptr;
    // Fills that memory once per render, after the planes (null: nothing to do).
    void (*prepare)(const KernelPlanes& planes, float* workspace) = nullptr;
    // Pixels x0 … x1 − 1 of row y as opaque RGBA, four floats a pixel from rgba[0]. Called
    // from several threads at once; `thread` is memory the calling thread keeps from call to
    // call through the render (threadFloats(planes) floats, zeros when first handed out, null
    // when threadFloats is).
    void (*row)(const KernelPlanes& planes, const float* workspace, float* thread, int y, int x0,
                int x1, float* rgba) = nullptr;
    // Instead of row, for a kernel that shares work between neighbouring rows: rows y0 … y1 − 1
    // at once, row y from rgba + (y − y0)·stride, with bandFloats(planes) floats of scratch of
    // its own. Called from several threads at once.
    std::size_t (*bandFloats)(const KernelPlanes& planes) = nullptr;
    void (*band)(const KernelPlanes& planes, const float* workspace, float* scratch, int y0, int y1,
                 int x0, int x1, float* rgba, std::ptrdiff_t stride) = nullptr;
    // The floats of row's `thread` memory, from the planes' geometry alone (null: none).
    std::size_t (*threadFloats)(const KernelPlanes& planes) = nullptr;
};

}  // namespace tavorix
