#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace tavorix {

// The texts the main window derives from the model's state, for QML and tests alike.
// Stateless; any thread.
class ViewTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Whole seconds as "m:ss": 65.7 → "1:05", 180 → "3:00".
    Q_INVOKABLE static QString clock(double seconds);
    // What the status dot and the idle status line say; an empty target name means no target.
    Q_INVOKABLE static QString statusText(bool broadcasting, const QString& targetName);
};

}  // namespace tavorix
