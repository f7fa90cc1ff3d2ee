#include "model/Phase.h"

namespace tavorix {

QString Phase::toString() const {
    switch (kind_) {
        case Kind::idle:
            return "idle";
        case Kind::countdown:
            return QString("countdown(%1)").arg(number_);
        case Kind::recording:
            return "recording";
        case Kind::saving:
            return "saving";
    }
    return {};
}

}  // namespace tavorix
