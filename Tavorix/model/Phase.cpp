/*
 * Spells a phase out as text; only a countdown carries its number, so Phase::countdown(2) gives
 * "countdown(2)".
 */
#include "model/Phase.h"

namespace tavorix {

QString Phase::toString() const {
    switch (kind_) {
        case Kind::Idle:
            return "idle";
        case Kind::Countdown:
            return QString("countdown(%1)").arg(number_);
        case Kind::Recording:
            return "recording";
        case Kind::Saving:
            return "saving";
    }
    return {};
}

}  // namespace tavorix
