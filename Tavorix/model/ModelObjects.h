#pragma once

#include <QObject>
#include <vector>

namespace tavorix {

// The objects a model is made of: the root, then each object it publishes as a read-only QObject
// property, depth first. Scripts and printers find a property or a command by its name there.
// Thread: the thread of the objects.
namespace ModelObjects {

std::vector<QObject*> all(QObject& root);
// The first of them with a property of this name; none when none has one.
QObject* withProperty(QObject& root, const char* name);
// The first of them with an invokable method or slot of this name; none when none has one.
QObject* withMethod(QObject& root, const char* name);

}  // namespace ModelObjects

}  // namespace tavorix
