#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace tavorix {

// Runs a program directly (never through a shell) and reports back asynchronously, on the
// thread the runner lives on. A seam, so that tests can play every answer of the system.
class ProcessRunner {
public:
    struct Outcome {
        enum class End { exited, crashed, failedToStart };
        End end = End::exited;
        int exitCode = 0;
        QString errorOutput;  // what the program wrote to its standard error
        QString output;       // what it wrote to its standard output
    };
    struct Handlers {
        std::function<void()> started;                 // the program is running
        std::function<void(const Outcome&)> finished;  // exactly once
    };

    virtual ~ProcessRunner() = default;
    virtual void run(const QString& program, const QStringList& arguments, Handlers handlers) = 0;
};

}  // namespace tavorix
