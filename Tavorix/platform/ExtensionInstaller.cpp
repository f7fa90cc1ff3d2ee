#include "platform/ExtensionInstaller.h"

#include "output/VirtualCameraOutput.h"
#include "platform/QProcessRunner.h"
#include "platform/TrustedProgram.h"

namespace tavorix {
namespace {

const QString installing = QStringLiteral("Telepítés…");
// pkexec asks for the administrator's password in a window of its own.
const QString approval =
    QStringLiteral("Engedélyezd: add meg a rendszergazdai jelszavadat a felugró ablakban.");
const QString completed = QStringLiteral("A Tavorix kamera települt. Indítsd újra az appot.");
const QString afterRestart = QStringLiteral("Újraindítás után lesz kész.");
const QString failedPrefix = QStringLiteral("A telepítés nem sikerült: ");

// pkexec's own exit codes. 127 is also its answer when no authentication agent runs, told
// apart by its message.
constexpr int pkexecDismissed = 126;
constexpr int pkexecNotAuthorized = 127;
const char* const noAgent = "No authentication agent found";

QString ownLabel() {
    return QString::fromStdString(VirtualCameraOutput::own.uid);
}

// A label that goes into a module parameter list unchanged: no separator, no quote, no
// control character.
bool isPlainLabel(const QString& label) {
    if (label.isEmpty())
        return false;
    for (const QChar c : label) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == ',' || c == '"' || c == '\'' ||
            c == '\\') {
            return false;
        }
    }
    return true;
}

// Secure Boot refused the module's signature: its key is not (yet) enrolled.
bool keyRejected(const QString& errorOutput) {
    return errorOutput.contains("Key was rejected by service") ||
           errorOutput.contains("Required key not available");
}

// The earlier step took the module out; its devices are gone until a new attempt.
QString removedNote() {
    return QStringLiteral(
        " (a v4l2loopback modul ki lett véve, a virtuális kamerák újra telepítéssel térnek "
        "vissza)");
}

QString lastLine(const QString& text) {
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

}  // namespace

ExtensionInstaller::Programs ExtensionInstaller::Programs::find() {
    return {TrustedProgram::find("pkexec"), TrustedProgram::find("modprobe"),
            TrustedProgram::find("v4l2loopback-ctl"), TrustedProgram::find("mokutil")};
}

ExtensionInstaller::ExtensionInstaller(QObject* parent)
    : ExtensionInstaller(Parts{std::make_unique<QProcessRunner>(),
                               [] { return LoopbackModule::probe(); }, Programs::find()},
                         parent) {}

ExtensionInstaller::ExtensionInstaller(Parts parts, QObject* parent)
    : QObject(parent),
      runner_(std::move(parts.runner)),
      probe_(std::move(parts.probe)),
      programs_(std::move(parts.programs)),
      isBundled_(probe_().installed),
      output_(std::move(parts.output)) {}

ExtensionInstaller::~ExtensionInstaller() = default;

void ExtensionInstaller::setMessage(const QString& message) {
    if (message == message_ && !message_.isNull())
        return;
    message_ = message;
    emit messageChanged();
}

void ExtensionInstaller::finish(const QString& message) {
    installing_ = false;
    if (outputHeld_) {
        outputHeld_ = false;
        if (output_.resume)
            output_.resume();
    }
    setMessage(message);
}

void ExtensionInstaller::fail(const QString& reason) {
    finish(failedPrefix + reason);
}

void ExtensionInstaller::install() {
    if (installing_)
        return;
    installing_ = true;
    setMessage(installing);
    const LoopbackModule module = probe_();
    if (module.hasDevice(ownLabel())) {
        finish(completed);
        return;
    }
    auto steps = plan(module);
    if (!steps) {
        fail(steps.error());
        return;
    }
    steps_ = std::move(steps).value();
    runStep(0);
}

Result<std::vector<ExtensionInstaller::Step>, QString> ExtensionInstaller::plan(
    const LoopbackModule& module) const {
    if (programs_.pkexec.isEmpty()) {
        return QStringLiteral("a pkexec nem található (a polkit csomag része)");
    }
    if (module.offersDynamicDevices() && !programs_.loopbackCtl.isEmpty()) {
        return std::vector<Step>{
            {StepKind::add, {programs_.loopbackCtl, "add", "-n", ownLabel(), "-x", "1"}}};
    }
    if (programs_.modprobe.isEmpty()) {
        return QStringLiteral("a modprobe nem található");
    }
    if (!module.loaded) {
        return std::vector<Step>{
            {StepKind::load,
             {programs_.modprobe, "v4l2loopback", "card_label=" + ownLabel(), "exclusive_caps=1"}}};
    }
    // Reload with every device as it is (number, label, caps) plus ours.
    QStringList numbers, labels, caps;
    for (const auto& device : module.devices) {
        if (!isPlainLabel(device.label)) {
            return QStringLiteral("a(z) „%1” virtuális kamera neve nem vihető át")
                .arg(device.label);
        }
        numbers << QString::number(device.number);
        labels << device.label;
        caps << (device.exclusiveCaps ? "1" : "0");
    }
    numbers << "-1";
    labels << ownLabel();
    caps << "1";
    return std::vector<Step>{
        {StepKind::unload, {programs_.modprobe, "-r", "v4l2loopback"}},
        {StepKind::load,
         {programs_.modprobe, "v4l2loopback",
          "devices=" + QString::number(module.devices.size() + 1), "video_nr=" + numbers.join(','),
          "card_label=" + labels.join(','), "exclusive_caps=" + caps.join(',')}}};
}

void ExtensionInstaller::runStep(std::size_t index) {
    if (steps_[index].kind == StepKind::unload && !outputHeld_) {
        // Our own output must not be the program that keeps the module in use.
        outputHeld_ = true;
        if (output_.release)
            output_.release();
    }
    runner_->run(
        programs_.pkexec, steps_[index].arguments,
        {[this] { setMessage(approval); },
         [this, index](const ProcessRunner::Outcome& outcome) { finishStep(index, outcome); }});
}

void ExtensionInstaller::checkEnrolment(std::size_t index) {
    const QString reason = QStringLiteral(
        "a Secure Boot nem fogadta el a v4l2loopback modul aláírását, és nincs függőben "
        "kulcsfelvétel");
    if (programs_.mokutil.isEmpty()) {
        fail(reason);
        return;
    }
    runner_->run(programs_.mokutil, {"--list-new"},
                 {{}, [this, index, reason](const ProcessRunner::Outcome& outcome) {
                      // A pending key is listed as "[key 1]" and so on; none: "MokNew is empty".
                      const bool pending = outcome.end == ProcessRunner::Outcome::End::exited &&
                                           outcome.exitCode == 0 &&
                                           outcome.output.contains("[key ");
                      if (pending) {
                          finish(afterRestart);
                      } else {
                          fail(index > 0 ? reason + removedNote() : reason);
                      }
                  }});
}

void ExtensionInstaller::finishStep(std::size_t index, const ProcessRunner::Outcome& outcome) {
    using End = ProcessRunner::Outcome::End;
    const Step& step = steps_[index];
    if (outcome.end == End::exited && outcome.exitCode == 0) {
        if (index + 1 < steps_.size()) {
            runStep(index + 1);
        } else {
            finish(completed);
        }
        return;
    }
    if (outcome.end == End::exited && keyRejected(outcome.errorOutput)) {
        checkEnrolment(index);
        return;
    }

    QString reason;
    if (outcome.end == End::failedToStart) {
        reason = QStringLiteral("a pkexec nem indult el");
    } else if (outcome.end == End::crashed) {
        reason = QStringLiteral("a pkexec váratlanul leállt");
    } else if (outcome.exitCode == pkexecDismissed) {
        reason = QStringLiteral("az engedélykérést bezártad");
    } else if (outcome.exitCode == pkexecNotAuthorized && outcome.errorOutput.contains(noAgent)) {
        reason = QStringLiteral(
            "nem fut hitelesítő ügynök, ezért az engedélykérés nem jelent meg; jelentkezz be "
            "grafikus asztalra, és próbáld újra");
    } else if (outcome.exitCode == pkexecNotAuthorized) {
        reason = QStringLiteral("nincs jogosultság a telepítéshez");
    } else if (step.kind == StepKind::unload && outcome.errorOutput.contains("in use")) {
        reason = QStringLiteral(
            "egy program épp használ egy virtuális kamerát; zárd be, és "
            "próbáld újra");
    } else {
        reason = lastLine(outcome.errorOutput);
        if (reason.isEmpty()) {
            reason = QStringLiteral("a(z) %1 hibával állt le (kód: %2)")
                         .arg(step.arguments.first().section('/', -1))
                         .arg(outcome.exitCode);
        }
    }
    fail(index > 0 ? reason + removedNote() : reason);
}

}  // namespace tavorix
