#include "capture/CameraError.h"

#include <cerrno>
#include <cstring>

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
        default:
            return {Kind::failed, std::string("rendszerhiba: ") + std::strerror(error)};
    }
}

}  // namespace tavorix
