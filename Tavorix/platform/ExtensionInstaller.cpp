#include "platform/ExtensionInstaller.h"

#include <QStandardPaths>

#include "output/VirtualCameraOutput.h"
#include "platform/QProcessRunner.h"

namespace tavorix {
namespace {

const QString installing = QStringLiteral("Telepítés…");
const QString approval = QStringLiteral(
    "Engedélyezd: Rendszerbeállítások → Általános → Bejelentkezési elemek és bővítmények → "
    "Kamerabővítmények");
const QString completed = QStringLiteral("A Tavorix kamera települt. Indítsd újra az appot.");
const QString afterRestart = QStringLiteral("Újraindítás után lesz kész.");
const QString failedPrefix = QStringLiteral("A telepítés nem sikerült: ");

// pkexec's own exit codes.
constexpr int pkexecDismissed = 126;
constexpr int pkexecNotAuthorized = 127;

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

// The module was signed for Secure Boot with a key that is enrolled only at the next boot.
bool needsRestart(const QString& errorOutput) {
    return errorOutput.contains("Key was rejected by service") ||
           errorOutput.contains("Required key not available");
}

QString lastLine(const QString& text) {
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

}  // namespace

ExtensionInstaller::Programs ExtensionInstaller::Programs::find() {
    const QStringList system{"/usr/sbin", "/sbin", "/usr/bin", "/bin"};
    const QStringList tools{"/usr/bin", "/usr/sbin", "/usr/local/bin", "/bin", "/sbin"};
    return {QStandardPaths::findExecutable("pkexec", {"/usr/bin", "/bin"}),
            QStandardPaths::findExecutable("modprobe", system),
            QStandardPaths::findExecutable("v4l2loopback-ctl", tools)};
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
      isBundled_(probe_().installed) {}

ExtensionInstaller::~ExtensionInstaller() = default;

void ExtensionInstaller::setMessage(const QString& message) {
    if (message == message_ && !message_.isNull())
        return;
    message_ = message;
    emit messageChanged();
}

void ExtensionInstaller::fail(const QString& reason) {
    setMessage(failedPrefix + reason);
}

void ExtensionInstaller::install() {
    const unsigned request = ++request_;
    setMessage(installing);
    const LoopbackModule module = probe_();
    if (module.hasDevice(ownLabel())) {
        setMessage(completed);
        return;
    }
    QString reason;
    steps_ = plan(module, reason);
    if (steps_.empty()) {
        fail(reason);
        return;
    }
    runStep(request, 0);
}

std::vector<ExtensionInstaller::Step> ExtensionInstaller::plan(const LoopbackModule& module,
                                                               QString& reason) const {
    if (programs_.pkexec.isEmpty()) {
        reason = QStringLiteral("a pkexec nem található (a polkit csomag része)");
        return {};
    }
    if (module.offersDynamicDevices() && !programs_.loopbackCtl.isEmpty()) {
        return {{StepKind::add, {programs_.loopbackCtl, "add", "-n", ownLabel(), "-x", "1"}}};
    }
    if (programs_.modprobe.isEmpty()) {
        reason = QStringLiteral("a modprobe nem található");
        return {};
    }
    if (!module.loaded) {
        return {
            {StepKind::load,
             {programs_.modprobe, "v4l2loopback", "card_label=" + ownLabel(), "exclusive_caps=1"}}};
    }
    // Reload with every device as it is (number, label, caps) plus ours.
    QStringList numbers, labels, caps;
    for (const auto& device : module.devices) {
        if (!isPlainLabel(device.label)) {
            reason =
                QStringLiteral("a(z) „%1” virtuális kamera neve nem vihető át").arg(device.label);
            return {};
        }
        numbers << QString::number(device.number);
        labels << device.label;
        caps << (device.exclusiveCaps ? "1" : "0");
    }
    numbers << "-1";
    labels << ownLabel();
    caps << "1";
    return {
        {StepKind::unload, {programs_.modprobe, "-r", "v4l2loopback"}},
        {StepKind::load,
         {programs_.modprobe, "v4l2loopback",
          "devices=" + QString::number(module.devices.size() + 1), "video_nr=" + numbers.join(','),
          "card_label=" + labels.join(','), "exclusive_caps=" + caps.join(',')}}};
}

void ExtensionInstaller::runStep(unsigned request, std::size_t index) {
    runner_->run(programs_.pkexec, steps_[index].arguments,
                 {[this, request] {
                      if (request == request_)
                          setMessage(approval);
                  },
                  [this, request, index](const ProcessRunner::Outcome& outcome) {
                      if (request == request_)
                          finishStep(request, index, outcome);
                  }});
}

void ExtensionInstaller::finishStep(unsigned request, std::size_t index,
                                    const ProcessRunner::Outcome& outcome) {
    using End = ProcessRunner::Outcome::End;
    const Step& step = steps_[index];
    if (outcome.end == End::exited && outcome.exitCode == 0) {
        if (index + 1 < steps_.size()) {
            runStep(request, index + 1);
        } else {
            setMessage(completed);
        }
        return;
    }
    if (outcome.end == End::exited && needsRestart(outcome.errorOutput)) {
        setMessage(afterRestart);
        return;
    }

    QString reason;
    if (outcome.end == End::failedToStart) {
        reason = QStringLiteral("a pkexec nem indult el");
    } else if (outcome.end == End::crashed) {
        reason = QStringLiteral("a pkexec váratlanul leállt");
    } else if (outcome.exitCode == pkexecDismissed) {
        reason = QStringLiteral("az engedélykérést bezártad");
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
    if (index > 0) {
        // The earlier step took the module out; its devices are gone until a new attempt.
        reason += QStringLiteral(
            " (a v4l2loopback modul ki lett véve, a virtuális kamerák "
            "újra telepítéssel térnek vissza)");
    }
    fail(reason);
}

}  // namespace tavorix
