#pragma once

#include <QJsonDocument>
#include <ostream>

#include "library/Clip.h"

namespace tavorix {

// Readable failure messages for clip comparisons.
inline void PrintTo(const Clip& clip, std::ostream* out) {
    const auto json = clip.toJson();
    *out << (json ? QJsonDocument(*json).toJson(QJsonDocument::Compact).toStdString()
                  : std::string("<not encodable>"));
}

}  // namespace tavorix
