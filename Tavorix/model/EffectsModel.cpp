/*
 * Keeps the four effect choices and translates between them and the enumerations the views use.
 * Kinds written by the views pass a range check and then go through the same setters as calls from
 * C++. Each of those setters stores a changed value, emits the one signal shared by all four
 * properties and hands the complete set of choices to the engine.
 */
#include "model/EffectsModel.h"

namespace tavorix {

namespace {

using CostumeKind = EffectKind::CostumeKind;
using WalkerKind = EffectKind::WalkerKind;
using VanishKind = EffectKind::VanishKind;
using LookKind = EffectKind::LookKind;

// The optional choice of a kind; none for the first case, and for a kind outside the table.
template <class Choice, class Kind, class Table>
std::optional<std::optional<Choice>> fromKind(Kind kind, const Table& table) {
    // The bound is > and not >=, because the empty first case shifts the table's entries up by
    // one: with six costumes, 6 is still valid and gives entry 5, while 7 is refused.
    if (int(kind) < 0 || std::size_t(kind) > table.cases.size())
        return std::nullopt;
    // The outer optional says whether the kind was valid, the inner one whether it names a choice,
    // so the first case returns a filled optional holding an empty one.
    return EffectKind::choice<Choice>(kind);
}

}  // namespace

EffectsModel::EffectsModel(Engine& engine, QObject* parent) : QObject(parent), engine_(engine) {}

void EffectsModel::setCostume(std::optional<Costume> costume) {
    // An equal value ends here, so neither the signal nor the engine call repeats for it.
    if (costume_ == costume)
        return;
    costume_ = costume;
    emit effectsChanged();
    applyEffects();
}

void EffectsModel::setWalker(std::optional<Walker> walker) {
    if (walker_ == walker)
        return;
    walker_ = walker;
    emit effectsChanged();
    applyEffects();
}

void EffectsModel::setVanish(std::optional<Vanish> vanish) {
    if (vanish_ == vanish)
        return;
    vanish_ = vanish;
    emit effectsChanged();
    applyEffects();
}

void EffectsModel::setLooks(std::set<Look> looks) {
    if (looks_ == looks)
        return;
    looks_ = std::move(looks);
    emit effectsChanged();
    applyEffects();
}

void EffectsModel::applyEffects() {
    engine_.setEffects(costume_, walker_, vanish_, looks_);
}

void EffectsModel::clearLooks(const QList<int>& looks) {
    auto remaining = looks_;
    for (int kind : looks) {
        // Looks have no empty first case, so values map unshifted and the bound is strict; a value
        // outside the table is skipped and the rest still count.
        if (kind >= 0 && std::size_t(kind) < lookTable.cases.size())
            remaining.erase(EffectKind::look(LookKind(kind)));
    }
    setLooks(std::move(remaining));
}

void EffectsModel::toggleVanish(VanishKind vanish) {
    if (vanish_) {
        setVanish(std::nullopt);
        return;
    }
    if (const auto chosen = fromKind<Vanish>(vanish, vanishTable))
        setVanish(*chosen);
}

CostumeKind EffectsModel::costumeKind() const {
    return EffectKind::kind<CostumeKind>(costume_);
}

WalkerKind EffectsModel::walkerKind() const {
    return EffectKind::kind<WalkerKind>(walker_);
}

VanishKind EffectsModel::vanishKind() const {
    return EffectKind::kind<VanishKind>(vanish_);
}

QList<int> EffectsModel::lookKinds() const {
    QList<int> kinds;
    for (Look chosen : looks_)
        kinds << int(EffectKind::kind(chosen));
    return kinds;
}

void EffectsModel::setCostumeKind(CostumeKind kind) {
    if (const auto chosen = fromKind<Costume>(kind, costumeTable))
        setCostume(*chosen);
}

void EffectsModel::setWalkerKind(WalkerKind kind) {
    if (const auto chosen = fromKind<Walker>(kind, walkerTable))
        setWalker(*chosen);
}

void EffectsModel::setVanishKind(VanishKind kind) {
    if (const auto chosen = fromKind<Vanish>(kind, vanishTable))
        setVanish(*chosen);
}

void EffectsModel::setLookKinds(const QList<int>& kinds) {
    std::set<Look> looks;
    for (int kind : kinds) {
        if (kind >= 0 && std::size_t(kind) < lookTable.cases.size())
            looks.insert(EffectKind::look(LookKind(kind)));
    }
    setLooks(std::move(looks));
}

}  // namespace tavorix
