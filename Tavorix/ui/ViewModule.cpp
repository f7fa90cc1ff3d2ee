#include "ui/ViewModule.h"

#include "ui/EffectIconProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <cstdio>

namespace tavorix::ViewModule {

void addTo(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The program's icons sit in share/icons beside its bin folder, installed or in the build
    // tree; the system's folders are searched first.
    const QString icons =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/icons"));
    const QString ownIcons = QDir::cleanPath(icons);
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(ownIcons)) {
        paths.append(ownIcons);
        QIcon::setThemeSearchPaths(paths);
    }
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
