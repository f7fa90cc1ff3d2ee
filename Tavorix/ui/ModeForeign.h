#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "model/Mode.h"

namespace tavorix {

// The source's kinds in the views: Mode.Live and Mode.Loop, the values of the model's
// `loop.mode`.
namespace ModeForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(tavorix::Mode)
QML_NAMED_ELEMENT(Mode)
}  // namespace ModeForeign

}  // namespace tavorix
