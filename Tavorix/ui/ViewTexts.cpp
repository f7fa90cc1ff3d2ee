#include "ui/ViewTexts.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

#include "output/PipeWireCamera.h"
#include "output/VirtualCameraOutput.h"

namespace tavorix {

QString ViewTexts::clock(double seconds) {
    const long whole = std::isfinite(seconds) && seconds > 0 ? long(std::trunc(seconds)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString ViewTexts::statusText(bool broadcasting, const QString& targetUID,
                              const QString& targetName) {
    if (!broadcasting)
        return QStringLiteral("A virtuális kamera szünetel");
    if (targetName.isEmpty())
        return QStringLiteral(
            "Nincs virtuális kamera. Telepítsd az OBS-t, és indítsd el benne "
            "egyszer a virtuális kamerát.");
    if (targetUID == QString::fromStdString(PipeWireCamera::node.uid))
        return QStringLiteral("A böngészők és a PipeWire-kamerát használó appok már látják: ") +
               targetName +
               QStringLiteral(
                   ". A V4L2 eszközt kérő programokhoz telepítsd a Tavorix kamerát, vagy "
                   "indítsd őket így: pw-v4l2 program");
    return QStringLiteral("A meeting appban válaszd ezt: ") + targetName;
}

QString ViewTexts::pipeWireGuideText(bool published) {
    const QString v4l2 = QStringLiteral(
        " A V4L2 eszközt kérő programok a Tavorix kamerát kapják (3. lépés), vagy indítsd "
        "őket így: pw-v4l2 program");
    if (published)
        return QStringLiteral(
                   "A böngészők és a PipeWire-kamerát használó appok már látják a „Tavorix” "
                   "kamerát.") +
               v4l2;
    return QStringLiteral(
               "Ahol fut a PipeWire, a böngészők és a PipeWire-kamerát használó appok "
               "beállítás nélkül látják a „Tavorix” kamerát.") +
           v4l2;
}

QString ViewTexts::ownCameraUID() {
    return QString::fromStdString(VirtualCameraOutput::own.uid);
}

QString ViewTexts::zoomText(double zoom) {
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    QString number = hungarian.toString(zoom, 'f', 2);
    const QString comma = hungarian.decimalPoint();
    if (number.contains(comma)) {
        while (number.endsWith('0'))
            number.chop(1);
        if (number.endsWith(comma))
            number.chop(comma.size());
    }
    return number + QStringLiteral("×");
}

QString ViewTexts::percent(double fraction) {
    return QString::number(std::lround(fraction * 100)) + QLatin1Char('%');
}

QString ViewTexts::effectMenuText(const QString& title, const QStringList& active) {
    if (active.isEmpty())
        return title;
    if (active.size() == 1)
        return active.front();
    return QString::number(active.size()) + QStringLiteral(" effekt");
}

QString ViewTexts::effectMenuTip(const QString& title, const QStringList& active) {
    if (active.isEmpty())
        return title;
    return title + QStringLiteral(": ") + active.join(QStringLiteral(", "));
}

QString ViewTexts::backgroundName(const QString& path, int index) {
    const bool video = QFileInfo(path).suffix() == QStringLiteral("mov");
    return (video ? QStringLiteral("Háttérvideó ") : QStringLiteral("Háttérkép ")) +
           QString::number(index + 1);
}

}  // namespace tavorix
