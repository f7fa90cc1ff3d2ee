/*
 * Tracks the virtual cameras the engine reports and derives what the views show: the current
 * target, the missing-output notice and the setup prompt. The reports come through hop_ onto this
 * object's thread, where updateTarget and updatePipeWire store them and showTarget works out the
 * rest from both.
 */
#include "model/OutputModel.h"

#include "model/Publishing.h"
#include "output/VirtualCameraOutput.h"

namespace tavorix {

namespace {

// A missing virtual camera is not reported in the first seconds after start.
constexpr double outputGrace_s = 4;

}  // namespace

OutputModel::OutputModel(Engine& engine, ModelClock& clock, QObject* parent)
    : QObject(parent), engine_(engine), clock_(clock), started_(clock.now()) {
    engine_.setOnTarget(hop_.wrap<const std::optional<VirtualCameraTarget>&>(
        [this](const std::optional<VirtualCameraTarget>& target) { updateTarget(target); }));
    engine_.setOnPipeWire(hop_.wrap<const std::optional<VirtualCameraTarget>&>(
        [this](const std::optional<VirtualCameraTarget>& target) { updatePipeWire(target); }));
}

OutputModel::~OutputModel() {
    // Severing first makes callbacks that still arrive do nothing while the engine's handlers are
    // being cleared.
    hop_.sever();
    engine_.setOnTarget(nullptr);
    engine_.setOnPipeWire(nullptr);
}

QString OutputModel::targetUid() const {
    return target_ ? QString::fromStdString(target_->uid) : QString();
}

QString OutputModel::targetName() const {
    return target_ ? QString::fromStdString(target_->name) : QString();
}

void OutputModel::setShowSetup(bool on) {
    publish(this, showSetup_, on, &OutputModel::showSetupChanged);
}

void OutputModel::setOutputMissing(bool on) {
    publish(this, outputMissing_, on, &OutputModel::outputMissingChanged);
}

void OutputModel::toggleBroadcast() {
    publish(this, broadcasting_, !broadcasting_, &OutputModel::broadcastingChanged);
    engine_.setBroadcasting(broadcasting_);
    // showTarget raises the notice only while broadcasting, so switching off has to clear it.
    if (!broadcasting_)
        setOutputMissing(false);
}

void OutputModel::updateTarget(const std::optional<VirtualCameraTarget>& target) {
    loopbackTarget_ = target;
    showTarget();
}

void OutputModel::updatePipeWire(const std::optional<VirtualCameraTarget>& target) {
    publish(this, pipeWireTarget_, target, &OutputModel::pipeWirePublishedChanged);
    showTarget();
}

std::optional<VirtualCameraTarget> OutputModel::shownTarget(
    const std::optional<VirtualCameraTarget>& loopback,
    const std::optional<VirtualCameraTarget>& pipeWire) {
    // The loopback device with our own uid wins, then PipeWire, then another loopback device; a
    // foreign loopback is therefore shown only while PipeWire has no target.
    if (loopback && loopback->uid == VirtualCameraOutput::own.uid)
        return loopback;
    return pipeWire ? pipeWire : loopback;
}

void OutputModel::showTarget() {
    const auto target = shownTarget(loopbackTarget_, pipeWireTarget_);
    publish(this, target_, target, &OutputModel::targetChanged);
    if (target) {
        setOutputMissing(false);
        setShowSetup(false);
        return;
    }
    // At exactly 4 seconds the grace period still holds; the notice needs more than that.
    if (!broadcasting_ || !(clock_.now() - started_ > outputGrace_s))
        return;
    setOutputMissing(true);
    // setupShown_ is not reset here, so the setup opens by itself only the first time, even if
    // targets come and go afterwards.
    if (!setupShown_) {
        setupShown_ = true;
        setShowSetup(true);
    }
}

}  // namespace tavorix
