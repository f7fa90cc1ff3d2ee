#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <functional>

#include "model/AppModel.h"

namespace tavorix {

// Answers the questions of ending: whether the program may quit now (the model decides, and may
// ask the user or wait for a recording to be stored) and what happens just before it ends (the
// engine stops). The session ending asks the same question.
// Thread: the main thread.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // `quit` ends the program's event loop.
    explicit AppDelegate(AppModel& model, std::function<void()> quit = &QCoreApplication::quit,
                         QObject* parent = nullptr);

    // Quits now, once the recording being saved is stored, or not at all, as the model answers.
    Q_INVOKABLE void requestQuit();
    // The session ends (a termination signal): quits without asking, at once or once the
    // recording kept is stored.
    void endSession();

private:
    QPointer<AppModel> model_;
    std::function<void()> quit_;
    bool waiting_ = false;
};

}  // namespace tavorix
