#pragma once

#include "imaging/Color.h"
#include "imaging/Point.h"
#include "imaging/Rect.h"

namespace tavorix {

// What a kernel function sees: its inputs as samplers and its numbers.
class KernelArguments {
public:
    virtual ~KernelArguments() = default;
    virtual int inputCount() const = 0;
    // Bilinear sample of input i at working-space point p (transparent outside its extent).
    virtual Color sample(int input, Point p) const = 0;
    virtual Rect inputExtent(int input) const = 0;
    virtual int numberCount() const = 0;
    virtual float number(int index) const = 0;
};

}  // namespace tavorix
