#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include "model/EffectKind.h"

namespace tavorix {

// The effect kinds in the views: EffectKind.Fox, EffectKind.NoWalker, EffectKind.Neon, …, the
// values of the model's `effects`.
namespace EffectKindForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(tavorix::EffectKind)
QML_NAMED_ELEMENT(EffectKind)
}  // namespace EffectKindForeign

}  // namespace tavorix
