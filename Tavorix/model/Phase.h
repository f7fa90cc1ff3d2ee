#pragma once

#include <QtQml/qqmlregistration.h>
#include <QMetaType>
#include <QString>

namespace tavorix {

// The recording state: idle, the countdown showing `number` (3, 2, 1), recording, or saving.
// Two phases are equal when their kinds are, and for a countdown their numbers too.
class Phase {
    Q_GADGET
    QML_VALUE_TYPE(phase)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(int number READ number CONSTANT)
public:
    // Capitalised, as QML reads enumerators: Phase.Idle, Phase.Countdown, …
    enum class Kind { Idle, Countdown, Recording, Saving };
    Q_ENUM(Kind)

    Phase() = default;
    static Phase idle() { return {}; }
    static Phase countdown(int number) { return Phase(Kind::Countdown, number); }
    static Phase recording() { return Phase(Kind::Recording, 0); }
    static Phase saving() { return Phase(Kind::Saving, 0); }

    Kind kind() const { return kind_; }
    // The countdown's number; 0 for the other kinds.
    int number() const { return number_; }
    bool is(Kind kind) const { return kind_ == kind; }

    // "idle", "countdown(3)", "recording", "saving".
    Q_INVOKABLE QString toString() const;

    friend bool operator==(const Phase&, const Phase&) = default;

private:
    Phase(Kind kind, int number) : kind_(kind), number_(number) {}

    Kind kind_ = Kind::Idle;
    int number_ = 0;
};

}  // namespace tavorix
