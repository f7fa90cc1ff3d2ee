#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/LoopbackModule.h"
#include "platform/ProcessRunner.h"

namespace tavorix {

// Makes the product's own virtual camera exist: a v4l2loopback device labelled "Tavorix" with
// exclusive caps, set up through pkexec with fixed arguments (never a shell). With the module
// not loaded it is loaded with that device; loaded without it, the device is added where the
// module offers dynamic devices (0.13 and later), else the module is reloaded with the labels
// of its devices kept plus "Tavorix". A reload while another program holds a device fails;
// it is never forced. `message` is the status line for the interface.
// Thread: the main thread; the runner answers there too.
class ExtensionInstaller : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool isBundled READ isBundled CONSTANT)
public:
    // Absolute paths of the programs used, empty when missing; found in fixed system folders.
    struct Programs {
        QString pkexec;
        QString modprobe;
        QString loopbackCtl;
        static Programs find();
    };
    struct Parts {
        std::unique_ptr<ProcessRunner> runner;
        std::function<LoopbackModule()> probe;
        Programs programs;
    };

    explicit ExtensionInstaller(QObject* parent = nullptr);
    ExtensionInstaller(Parts parts, QObject* parent = nullptr);
    ~ExtensionInstaller() override;

    // None (a null string) until the first `install`.
    QString message() const { return message_; }
    // The loopback module is there for the running kernel (installed or loaded).
    bool isBundled() const { return isBundled_; }

    // Starts a new request; answers of an earlier one still running are ignored.
    Q_INVOKABLE void install();

signals:
    void messageChanged();

private:
    enum class StepKind { load, add, unload };
    struct Step {
        StepKind kind;
        QStringList arguments;  // what pkexec runs: a program's absolute path, its arguments
    };

    void setMessage(const QString& message);
    void fail(const QString& reason);
    void runStep(unsigned request, std::size_t index);
    void finishStep(unsigned request, std::size_t index, const ProcessRunner::Outcome& outcome);
    // The steps that make the device exist; a failure reason instead when there are none.
    std::vector<Step> plan(const LoopbackModule& module, QString& reason) const;

    std::unique_ptr<ProcessRunner> runner_;
    std::function<LoopbackModule()> probe_;
    Programs programs_;
    bool isBundled_ = false;
    QString message_;
    unsigned request_ = 0;  // the request whose answers count
    std::vector<Step> steps_;
};

}  // namespace tavorix
