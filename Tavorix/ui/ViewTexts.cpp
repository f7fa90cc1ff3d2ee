#include "ui/ViewTexts.h"

#include <cmath>

namespace tavorix {

QString ViewTexts::clock(double seconds) {
    const long whole = std::isfinite(seconds) && seconds > 0 ? long(std::trunc(seconds)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString ViewTexts::statusText(bool broadcasting, const QString& targetName) {
    if (!broadcasting)
        return QStringLiteral("A virtuális kamera szünetel");
    if (targetName.isEmpty())
        return QStringLiteral(
            "Nincs virtuális kamera. Telepítsd az OBS-t, és indítsd el benne "
            "egyszer a virtuális kamerát.");
    return QStringLiteral("A meeting appban válaszd ezt: ") + targetName;
}

}  // namespace tavorix
