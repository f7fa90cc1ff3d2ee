#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "base/Result.h"
#include "platform/LoopbackModule.h"
#include "platform/ProcessRunner.h"

namespace tavorix {

// Makes the product's own virtual camera exist: a v4l2loopback device labelled "Tavorix" with
// exclusive caps, set up through pkexec with fixed arguments (never a shell). With the module
// not loaded it is loaded with that device; loaded without it, the device is added where the
// module offers dynamic devices (0.13 and later), else the module is reloaded with the labels
// of its devices kept plus "Tavorix". A reload while another program holds a device fails;
// it is never forced, and our own output lets go of its device for it. One installation runs
// at a time. `message` is the status line for the interface.
// Thread: the main thread; the runner answers there too.
class ExtensionInstaller : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool isBundled READ isBundled CONSTANT)
public:
    // Absolute paths of the programs used, empty when missing; only trusted ones from the
    // system folders (TrustedProgram), since pkexec runs them as root.
    struct Programs {
        QString pkexec;
        QString modprobe;
        QString loopbackCtl;
        QString mokutil;  // tells whether a Secure Boot key awaits enrolment; run unprivileged
        static Programs find();
    };
    // Our own virtual camera output: `release` makes it close its device (a module reload
    // fails while any device is open), `resume` lets it connect again.
    struct OutputHold {
        std::function<void()> release;
        std::function<void()> resume;
    };
    struct Parts {
        std::unique_ptr<ProcessRunner> runner;
        std::function<LoopbackModule()> probe;
        Programs programs;
        OutputHold output;
    };

    explicit ExtensionInstaller(QObject* parent = nullptr);
    ExtensionInstaller(Parts parts, QObject* parent = nullptr);
    ~ExtensionInstaller() override;

    // None (a null string) until the first `install`.
    QString message() const { return message_; }
    // The loopback module is there for the running kernel (installed or loaded).
    bool isBundled() const { return isBundled_; }

    // Starts an installation; while one is under way, changes nothing.
    Q_INVOKABLE void install();
    // An installation is under way (a prompt or a program still to answer).
    bool isInstalling() const { return installing_; }

signals:
    void messageChanged();

private:
    enum class StepKind { load, add, unload };
    struct Step {
        StepKind kind;
        QStringList arguments;  // what pkexec runs: a program's absolute path, its arguments
    };

    void setMessage(const QString& message);
    // The installation ends with this line; a held output resumes.
    void finish(const QString& message);
    void fail(const QString& reason);
    void runStep(std::size_t index);
    void finishStep(std::size_t index, const ProcessRunner::Outcome& outcome);
    // The module was refused for its signature: a restart finishes it only with a key enrolment
    // pending.
    void checkEnrolment(std::size_t index);
    // The steps that make the device exist, or why there are none.
    Result<std::vector<Step>, QString> plan(const LoopbackModule& module) const;

    std::unique_ptr<ProcessRunner> runner_;
    std::function<LoopbackModule()> probe_;
    Programs programs_;
    bool isBundled_ = false;
    QString message_;
    OutputHold output_;
    bool installing_ = false;
    bool outputHeld_ = false;
    std::vector<Step> steps_;
};

}  // namespace tavorix
