#pragma once

#include <QObject>

#include "engine/SourceMode.h"

namespace tavorix {

// The source the user has asked for, as the views see it: Mode.Live or Mode.Loop.
class Mode {
    Q_GADGET

public:
    enum class Kind { Live, Loop };
    Q_ENUM(Kind)

    static constexpr Kind kind(SourceMode mode) {
        return mode == SourceMode::loop ? Kind::Loop : Kind::Live;
    }
    static constexpr SourceMode source(Kind kind) {
        return kind == Kind::Loop ? SourceMode::loop : SourceMode::live;
    }
};

}  // namespace tavorix
