#include "capture/CameraError.h"

#include <cerrno>

#include "base/SystemError.h"

namespace tavorix {

CameraError CameraError::fromErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return {Kind::accessDenied, "nincs jogosultság a kamera használatához"};
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return {Kind::missing, "a kamera nem található"};
        case EBUSY:
            return {Kind::busy, "a kamerát egy másik program használja"};
        case ENOSPC:
            // UVC's answer when the USB bus has too little free bandwidth for the format.
            return {Kind::bandwidth,
                    "nincs elég szabad USB-sávszélesség; dugd a kamerát másik USB-portba"};
        default:
            return {Kind::failed, "rendszerhiba: " + SystemError::reason(error).toStdString()};
    }
}

}  // namespace tavorix
