#include "model/RecordingName.h"

#include <QLocale>

namespace tavorix {

QString recordingName(const QDateTime& when) {
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    // The locale's own date order (year. month day.) cut down to the month and day, then its
    // 24-hour clock.
    const QString date = hungarian.toString(when.date(), "MMM d.");
    const QString time =
        hungarian.toString(when.time(), hungarian.timeFormat(QLocale::ShortFormat));
    return QString::fromUtf8("Felvétel – ") + date + " " + time;
}

}  // namespace tavorix
