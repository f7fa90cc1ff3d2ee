#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

namespace tavorix {

// The camera zoom's marked steps and the slider's pull towards them.
// Stateless; the main thread (QML).
class ZoomStops : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList values READ values CONSTANT)

public:
    using QObject::QObject;

    static QVariantList values();
    // The first stop closer than 0.035 to `zoom`, else `zoom` itself.
    Q_INVOKABLE static double snapped(double zoom);
};

}  // namespace tavorix
