#include "platform/QProcessRunner.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace tavorix {

QProcessRunner::~QProcessRunner() {
    // Killing a running program makes QProcess report it; nobody is listening any more.
    for (auto* process : findChildren<QProcess*>())
        process->disconnect();
}

void QProcessRunner::run(const QString& program, const QStringList& arguments, Handlers handlers) {
    auto* process = new QProcess(this);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    environment.remove("LANGUAGE");
    process->setProcessEnvironment(environment);
    process->setProgram(program);
    process->setArguments(arguments);

    connect(process, &QProcess::started, this, [handlers] {
        if (handlers.started)
            handlers.started();
    });
    connect(process, &QProcess::finished, this,
            [process, handlers](int exitCode, QProcess::ExitStatus status) {
                Outcome outcome;
                outcome.end =
                    status == QProcess::CrashExit ? Outcome::End::crashed : Outcome::End::exited;
                outcome.exitCode = exitCode;
                outcome.errorOutput = QString::fromLocal8Bit(process->readAllStandardError());
                outcome.output = QString::fromLocal8Bit(process->readAllStandardOutput());
                process->deleteLater();
                handlers.finished(outcome);
            });
    connect(process, &QProcess::errorOccurred, this,
            [process, handlers](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;  // the rest end in `finished`
                Outcome outcome;
                outcome.end = Outcome::End::failedToStart;
                process->deleteLater();
                handlers.finished(outcome);
            });
    process->start();
}

}  // namespace tavorix
