#pragma once

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "UiApplication.h"
#include "support/QuickItems.h"

namespace tavorix::testing {

// Makes the application before any member that needs it.
struct WithUiApplication {
    WithUiApplication() { ensureUiApplication(); }
};

// A window holding one QML scene of the view module.
class Scene : WithUiApplication {
public:
    // `properties` are the scene's initial (required) properties.
    explicit Scene(const QByteArray& qml, const QVariantMap& properties = {}) {
        engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nimport QtQuick.Layouts\nimport Tavorix.Ui\n" + qml,
                          QUrl("qrc:/test/Scene.qml"));
        root_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        if (!root_) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        window_.resize(int(root_->width()), int(root_->height()));
        root_->setParentItem(window_.contentItem());
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // The item of that object name in the window, popups and delegates included.
    QQuickItem* item(const char* name) {
        QQuickItem* found = this->find(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The same, none when there is none.
    QQuickItem* find(const char* name) {
        return root_ ? findItem(window_.contentItem(), QString::fromUtf8(name)) : nullptr;
    }
    QObject* root() const { return root_.get(); }
    QQuickWindow* window() { return &window_; }

    // Moves the pointer over the middle of an item.
    void hover(QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseMove(&window_, centre.toPoint());
    }

private:
    QQmlEngine engine_;
    QQuickWindow window_;
    std::unique_ptr<QQuickItem> root_;
};

}  // namespace tavorix::testing
