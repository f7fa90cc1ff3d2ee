#pragma once

#include <QObject>

#include "platform/ProcessRunner.h"

namespace tavorix {

// ProcessRunner on QProcess. Programs run in the C locale so that their messages can be
// matched; standard output is discarded. Handlers are called on the runner's thread, and never
// after the runner is gone (a program still running then is killed).
// Thread: the thread that made it (the main thread).
class QProcessRunner final : public QObject, public ProcessRunner {
    Q_OBJECT
public:
    explicit QProcessRunner(QObject* parent = nullptr) : QObject(parent) {}
    ~QProcessRunner() override;

    void run(const QString& program, const QStringList& arguments, Handlers handlers) override;
};

}  // namespace tavorix
