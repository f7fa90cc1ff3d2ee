#pragma once

#include <QObject>
#include <QVariantMap>

class QQmlEngine;

namespace tavorix {

// The QML module of the views, Tavorix.Ui, as the program's resources hold it.
namespace ViewModule {

// Lets `engine` find the module and its pictures.
void addTo(QQmlEngine& engine);
// A new object of the module's type `name` ("MainWindow") with its initial properties; none,
// with the reason on standard error, when it cannot be made. The caller owns it.
QObject* create(QQmlEngine& engine, const char* name, const QVariantMap& properties);

}  // namespace ViewModule

}  // namespace tavorix
