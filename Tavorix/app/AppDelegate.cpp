/*
 * Turns the model's answers about quitting into calls of the quit callback. An answer of later
 * only sets waiting_, and the recording's quitAllowed signal then completes the quit. The model is
 * held weakly, so once it is gone a request quits at once and the shutdown handler does nothing.
 */
#include "app/AppDelegate.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace tavorix {

AppDelegate::AppDelegate(AppModel& model, std::function<void()> quit, QObject* parent)
    : QObject(parent), model_(&model), quit_(std::move(quit)) {
    connect(model.recording(), &RecordingModel::quitAllowed, this, [this] {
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
            // Released after requestQuit() has returned, so that a question to the user falls
            // within the interaction the session manager granted.
            session.release();
        });
    }
}

void AppDelegate::requestQuit() {
    if (!model_) {
        quit_();
        return;
    }
    switch (model_->recording()->shouldQuit()) {
        case RecordingModel::QuitAnswer::now:
            quit_();
            break;
        case RecordingModel::QuitAnswer::later:
            waiting_ = true;
            break;
        case RecordingModel::QuitAnswer::cancel:
            break;
    }
}

void AppDelegate::endSession() {
    if (!model_) {
        quit_();
        return;
    }
    if (model_->recording()->endSession() == RecordingModel::QuitAnswer::now)
        quit_();
    else
        waiting_ = true;
}

}  // namespace tavorix
