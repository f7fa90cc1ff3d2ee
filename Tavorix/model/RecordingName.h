#pragma once

#include <QDateTime>
#include <QString>

namespace tavorix {

// The name of a new clip: "Felvétel – " and the moment written for the Hungarian locale with
// the abbreviated month, the day, the hour and the minute, in the locale's order.
QString recordingName(const QDateTime& when);

}  // namespace tavorix
