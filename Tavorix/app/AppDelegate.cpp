#include "app/AppDelegate.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace tavorix {

AppDelegate::AppDelegate(AppModel& model, std::function<void()> quit, QObject* parent)
    : QObject(parent), model_(&model), quit_(std::move(quit)) {
    connect(&model, &AppModel::quitAllowed, this, [this] {
        if (waiting_)
            quit_();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (model_)
            model_->engine().shutdown();
    });
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
            if (session.allowsInteraction())
                requestQuit();
            session.release();
        });
    }
}

void AppDelegate::requestQuit() {
    if (!model_) {
        quit_();
        return;
    }
    switch (model_->shouldQuit()) {
        case AppModel::QuitAnswer::now:
            quit_();
            break;
        case AppModel::QuitAnswer::later:
            waiting_ = true;
            break;
        case AppModel::QuitAnswer::cancel:
            break;
    }
}

void AppDelegate::endSession() {
    if (!model_) {
        quit_();
        return;
    }
    if (model_->endSession() == AppModel::QuitAnswer::now)
        quit_();
    else
        waiting_ = true;
}

}  // namespace tavorix
