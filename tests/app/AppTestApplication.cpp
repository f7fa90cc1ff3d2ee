#include "AppTestApplication.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include "ui/DarkPalette.h"

namespace tavorix::testing {

void ensureAppTestApplication() {
    if (QGuiApplication::instance() != nullptr)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    QGuiApplication::setPalette(darkPalette());
}

}  // namespace tavorix::testing
