/*
 * Words the moment in Hungarian whatever the system's locale, after converting it to local time.
 */
#include "library/ClipName.h"

#include <QLocale>

namespace tavorix::ClipName {

QString forRecording(const QDateTime& moment) {
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    return QStringLiteral("Felvétel – ") +
           hungarian.toString(moment.toLocalTime(), QStringLiteral("MMM d. H:mm"));
}

}  // namespace tavorix::ClipName
