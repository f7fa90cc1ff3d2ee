/*
 * Walks the objects reachable through read-only properties, using Qt's meta-object data, and
 * searches the resulting list by property or method name.
 */
#include "model/ModelObjects.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace tavorix::ModelObjects {

namespace {

// No record of visited objects is kept, so the properties followed must form a tree: one that
// points back to an owner would recurse without end.
void collect(QObject& object, std::vector<QObject*>& found) {
    found.push_back(&object);
    const QMetaObject* meta = object.metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isWritable() || !(property.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        if (auto* part = property.read(&object).value<QObject*>())
            collect(*part, found);
    }
}

}  // namespace

std::vector<QObject*> all(QObject& root) {
    std::vector<QObject*> found;
    collect(root, found);
    return found;
}

QObject* withProperty(QObject& root, const char* name) {
    for (QObject* object : all(root)) {
        if (object->metaObject()->indexOfProperty(name) >= 0)
            return object;
    }
    return nullptr;
}

QObject* withMethod(QObject& root, const char* name) {
    for (QObject* object : all(root)) {
        const QMetaObject* meta = object->metaObject();
        // Starting past QObject's own methods keeps deleteLater from being found. Names are
        // compared without parameters, so one overload is enough for a match.
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal && method.name() == name)
                return object;
        }
    }
    return nullptr;
}

}  // namespace tavorix::ModelObjects
