#include "UiApplication.h"

#include <QtQml/qqmlextensionplugin.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include "ui/DarkPalette.h"

Q_IMPORT_QML_PLUGIN(Tavorix_UiPlugin)

namespace tavorix::testing {

void ensureUiApplication() {
    if (QGuiApplication::instance() != nullptr)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    QGuiApplication::setPalette(darkPalette());
}

}  // namespace tavorix::testing
