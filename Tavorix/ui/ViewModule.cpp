#include "ui/ViewModule.h"

#include "ui/EffectIconProvider.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <cstdio>

namespace tavorix::ViewModule {

void addTo(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine owns its providers.
    engine.addImageProvider(QStringLiteral("effects"), new EffectIconProvider);
}

QObject* create(QQmlEngine& engine, const char* name, const QVariantMap& properties) {
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Tavorix/Ui/%1.qml").arg(QLatin1String(name))));
    QObject* object = component.createWithInitialProperties(properties);
    if (object == nullptr)
        std::fprintf(stderr, "Tavorix: %s: %s\n", name, qPrintable(component.errorString()));
    return object;
}

}  // namespace tavorix::ViewModule
