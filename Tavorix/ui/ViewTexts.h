#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tavorix {

// The texts the main window derives from the model's state, for QML and tests alike.
// Stateless; any thread.
class ViewTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The own virtual camera's device identifier, to tell it from the others.
    Q_PROPERTY(QString ownCameraUID READ ownCameraUID CONSTANT)

public:
    using QObject::QObject;

    static QString ownCameraUID();

    // Whole seconds as "m:ss": 65.7 → "1:05", 180 → "3:00".
    Q_INVOKABLE static QString clock(double seconds);
    // What the status dot and the idle status line say; an empty target name means no target.
    Q_INVOKABLE static QString statusText(bool broadcasting, const QString& targetUID,
                                          const QString& targetName);
    // What the setup guide says of the PipeWire camera, published or not.
    Q_INVOKABLE static QString pipeWireGuideText(bool published);
    // A zoom factor with at most two fraction digits and a decimal comma: 1.25 → "1,25×".
    Q_INVOKABLE static QString zoomText(double zoom);
    // A fraction as a whole percentage: 0.35 → "35%".
    Q_INVOKABLE static QString percent(double fraction);
    // An effect menu's label: its title with nothing active, the one active entry's name, or
    // "N effekt".
    Q_INVOKABLE static QString effectMenuText(const QString& title, const QStringList& active);
    // An effect menu's tooltip: its title, then ": " and the active names joined by ", ".
    Q_INVOKABLE static QString effectMenuTip(const QString& title, const QStringList& active);
    // The name of the custom background at `index` (from 0): "Háttérkép 1", "Háttérvideó 2".
    Q_INVOKABLE static QString backgroundName(const QString& path, int index);
};

}  // namespace tavorix
