#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>

namespace tavorix {

// The preview's drag and zoom handlers for QML, on framings in their QML form
// {"zoom", "x", "y"}. Stateless; any thread.
class PreviewFraming : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QVariantMap dragged(const QVariantMap& framing, double mx, double my);
    Q_INVOKABLE static QVariantMap zoomed(const QVariantMap& framing, double step);
};

}  // namespace tavorix
