#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <optional>
#include <set>
#include <vector>

#include "engine/Engine.h"
#include "model/EffectKind.h"

namespace tavorix {

// The user's effect choices: an optional costume, walker and vanish transition and any set of
// looks. None is persisted, so every start begins without effects. Every change is passed to
// the engine (`applyEffects`).
// Thread: the main thread.
class EffectsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application model")
    Q_PROPERTY(tavorix::EffectKind::CostumeKind costume READ costumeKind WRITE setCostumeKind NOTIFY
                   effectsChanged)
    Q_PROPERTY(tavorix::EffectKind::WalkerKind walker READ walkerKind WRITE setWalkerKind NOTIFY
                   effectsChanged)
    Q_PROPERTY(tavorix::EffectKind::VanishKind vanish READ vanishKind WRITE setVanishKind NOTIFY
                   effectsChanged)
    // The active looks as EffectKind.LookKind values, in the looks' order.
    Q_PROPERTY(QList<int> looks READ lookKinds WRITE setLookKinds NOTIFY effectsChanged)

public:
    explicit EffectsModel(Engine& engine, QObject* parent = nullptr);

    std::optional<Costume> costume() const { return costume_; }
    std::optional<Walker> walker() const { return walker_; }
    std::optional<Vanish> vanish() const { return vanish_; }
    const std::set<Look>& looks() const { return looks_; }

    void setCostume(std::optional<Costume> costume);
    void setWalker(std::optional<Walker> walker);
    void setVanish(std::optional<Vanish> vanish);
    void setLooks(std::set<Look> looks);

    // Passes the four choices to the engine.
    Q_INVOKABLE void applyEffects();
    // Removes those looks (EffectKind.LookKind values) from the set.
    Q_INVOKABLE void clearLooks(const QList<int>& looks);
    // The given transition when none is set, else none.
    Q_INVOKABLE void toggleVanish(tavorix::EffectKind::VanishKind vanish);

signals:
    void effectsChanged();

private:
    EffectKind::CostumeKind costumeKind() const;
    EffectKind::WalkerKind walkerKind() const;
    EffectKind::VanishKind vanishKind() const;
    QList<int> lookKinds() const;
    // A kind outside its enumeration is refused.
    void setCostumeKind(EffectKind::CostumeKind kind);
    void setWalkerKind(EffectKind::WalkerKind kind);
    void setVanishKind(EffectKind::VanishKind kind);
    void setLookKinds(const QList<int>& kinds);

    Engine& engine_;
    std::optional<Costume> costume_;
    std::optional<Walker> walker_;
    std::optional<Vanish> vanish_;
    std::set<Look> looks_;
};

}  // namespace tavorix
