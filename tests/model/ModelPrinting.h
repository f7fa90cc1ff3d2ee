#pragma once

#include <QString>
#include <ostream>

#include "model/Phase.h"

namespace tavorix {

// Readable failure messages for phases.
inline void PrintTo(const Phase& phase, std::ostream* out) {
    *out << phase.toString().toStdString();
}

}  // namespace tavorix

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
