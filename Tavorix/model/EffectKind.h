#pragma once

#include <QObject>
#include <cstddef>
#include <optional>

#include "effects/Costume.h"
#include "effects/Look.h"
#include "effects/Vanish.h"
#include "effects/Walker.h"

namespace tavorix {

// The effect choices as the views see them: one enumeration per kind, in the order of the
// effects' own tables, with a first "no choice" case for the kinds that are optional. QML reads
// them unscoped (EffectKind.Fox, EffectKind.NoWalker).
class EffectKind {
    Q_GADGET

public:
    enum class CostumeKind { NoCostume, Armor, Clown, Robot, Astronaut, Hero, Fox };
    Q_ENUM(CostumeKind)
    enum class WalkerKind { NoWalker, Dog, Bear, Mouse, Car };
    Q_ENUM(WalkerKind)
    enum class VanishKind { NoVanish, Wiper, Burn, Dust, Pixels, Melt };
    Q_ENUM(VanishKind)
    enum class LookKind { Cartoon, Neon, Fire, Lightning, Clones, Fireworks };
    Q_ENUM(LookKind)

    // True when the table lists its cases in the enumeration's order, from 0.
    template <class Table>
    static constexpr bool inOrder(const Table& table) {
        for (std::size_t i = 0; i < table.cases.size(); ++i) {
            if (std::size_t(table.cases[i].value) != i)
                return false;
        }
        return true;
    }

    // An optional choice and its kind: none is the first case.
    template <class Kind, class Choice>
    static constexpr Kind kind(std::optional<Choice> choice) {
        return choice ? Kind(int(*choice) + 1) : Kind(0);
    }
    template <class Choice, class Kind>
    static constexpr std::optional<Choice> choice(Kind kind) {
        return int(kind) > 0 ? std::optional(Choice(int(kind) - 1)) : std::nullopt;
    }
    static constexpr LookKind kind(Look look) { return LookKind(int(look)); }
    static constexpr Look look(LookKind kind) { return Look(int(kind)); }
};

static_assert(EffectKind::inOrder(costumeTable) &&
              std::size_t(EffectKind::CostumeKind::Fox) == costumeTable.cases.size());
static_assert(EffectKind::inOrder(walkerTable) &&
              std::size_t(EffectKind::WalkerKind::Car) == walkerTable.cases.size());
static_assert(EffectKind::inOrder(vanishTable) &&
              std::size_t(EffectKind::VanishKind::Melt) == vanishTable.cases.size());
static_assert(EffectKind::inOrder(lookTable) &&
              std::size_t(EffectKind::LookKind::Fireworks) + 1 == lookTable.cases.size());

}  // namespace tavorix
