#pragma once

#include <QDateTime>
#include <QString>

namespace tavorix {

// The name a new recording gets: "Felvétel – " and the moment in the Hungarian locale's short
// form (abbreviated month, day, hour and minute), such as "Felvétel – márc. 3. 14:05".
namespace ClipName {
QString forRecording(const QDateTime& moment);
}  // namespace ClipName

}  // namespace tavorix
