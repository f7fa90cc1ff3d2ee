#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

namespace tavorix {

// The effect choices the menus offer, in declaration order, each as { raw, name, value }: the
// raw value (the entries' object names), the Hungarian name the menus show and the EffectKind
// value the model's effects take; walkers and costumes also carry
// "picture", the address of their menu picture (empty without one).
// Stateless; the main thread (QML).
class EffectChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList vanishes READ vanishes CONSTANT)
    Q_PROPERTY(QVariantList bodyLooks READ bodyLooks CONSTANT)
    Q_PROPERTY(QVariantMap fireworks READ fireworks CONSTANT)
    Q_PROPERTY(QVariantList walkers READ walkers CONSTANT)
    Q_PROPERTY(QVariantList costumes READ costumes CONSTANT)

public:
    using QObject::QObject;

    static QVariantList vanishes();
    // The looks of the body menu: every look but the fireworks, which go with the walkers.
    static QVariantList bodyLooks();
    static QVariantMap fireworks();
    static QVariantList walkers();
    static QVariantList costumes();
};

}  // namespace tavorix
