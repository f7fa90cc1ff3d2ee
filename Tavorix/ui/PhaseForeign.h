#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "model/Phase.h"

namespace tavorix {

// The recording phase's kinds in the views: Phase.Idle, Phase.Countdown, Phase.Recording and
// Phase.Saving, the values of the model's `phase.kind`.
namespace PhaseForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(tavorix::Phase)
QML_NAMED_ELEMENT(Phase)
}  // namespace PhaseForeign

}  // namespace tavorix
