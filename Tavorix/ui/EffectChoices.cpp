#include "ui/EffectChoices.h"

#include "model/EffectKind.h"
#include "ui/EffectIcons.h"

namespace tavorix {

namespace {

// The view's kind of a choice.
int value(Costume c) {
    return int(EffectKind::kind<EffectKind::CostumeKind>(std::optional(c)));
}
int value(Walker w) {
    return int(EffectKind::kind<EffectKind::WalkerKind>(std::optional(w)));
}
int value(Vanish v) {
    return int(EffectKind::kind<EffectKind::VanishKind>(std::optional(v)));
}
int value(Look l) {
    return int(EffectKind::kind(l));
}

template <class E>
QVariantMap row(const EnumCase<E>& c) {
    return {{"raw", QString::fromUtf8(c.raw.data(), qsizetype(c.raw.size()))},
            {"name", QString::fromUtf8(c.name.data(), qsizetype(c.name.size()))},
            {"value", value(c.value)}};
}

template <class Table>
QVariantList rows(const Table& table) {
    QVariantList list;
    for (const auto& c : table.cases)
        list.append(row(c));
    return list;
}

// Each row's menu picture (its drawing) under "picture"; empty for a case without one.
QVariantList withPictures(QVariantList list, const QString& kind) {
    for (QVariant& entry : list) {
        QVariantMap row = entry.toMap();
        row.insert("picture", EffectIcons::source(kind + row.value("raw").toString()));
        entry = row;
    }
    return list;
}

}  // namespace

QVariantList EffectChoices::vanishes() {
    return rows(vanishTable);
}

QVariantList EffectChoices::bodyLooks() {
    QVariantList list;
    for (const auto& c : lookTable.cases) {
        if (c.value != Look::fireworks)
            list.append(row(c));
    }
    return list;
}

QVariantMap EffectChoices::fireworks() {
    return row(*lookTable.find(Look::fireworks));
}

QVariantList EffectChoices::walkers() {
    return withPictures(rows(walkerTable), "walker/");
}

QVariantList EffectChoices::costumes() {
    return withPictures(rows(costumeTable), "costume/");
}

}  // namespace tavorix
