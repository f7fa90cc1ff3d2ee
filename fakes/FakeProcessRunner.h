#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/ProcessRunner.h"

namespace tavorix::fakes {

// Runs nothing: records each run with its handlers, so that a test plays the system's answers
// (the prompt opening, the program's end) when and as it likes.
// Thread safety: the thread of its owner, as the real runner.
class FakeProcessRunner final : public ProcessRunner {
public:
    struct Run {
        QString program;
        QStringList arguments;
        Handlers handlers;
    };

    explicit FakeProcessRunner(std::vector<Run>& runs) : runs_(runs) {}
    void run(const QString& program, const QStringList& arguments, Handlers handlers) override {
        runs_.push_back({program, arguments, std::move(handlers)});
    }

private:
    std::vector<Run>& runs_;
};

}  // namespace tavorix::fakes
