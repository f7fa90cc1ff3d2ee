#pragma once

#include <string>

namespace tavorix {

// Why a camera could not be set up; `message` is what the user reads after the fixed prefix.
struct CameraError {
    enum class Kind { accessDenied, missing, busy, bandwidth, unsupported, failed };

    Kind kind = Kind::failed;
    std::string message;

    // The error of a failed system call on a device node, from its errno.
    static CameraError fromErrno(int error);
};

}  // namespace tavorix
