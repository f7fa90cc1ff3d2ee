/*
 * Turns command-line arguments into a set of effect choices, giving up with none at the first
 * value that cannot be read.
 */
#include "EffectChoices.h"

#include <QString>

#include "ToolCommand.h"

namespace tavorix::tool {

namespace {

template <class Table>
bool parseChoice(const std::vector<std::string>& arguments, const char* name, const Table& table,
                 auto& choice) {
    const std::string text = option(arguments, name);
    // Empty text leaves the choice unset and still counts as success; other text must be known to
    // the table.
    if (text.empty())
        return true;
    choice = table.fromRaw(text);
    return choice.has_value();
}

}  // namespace

std::optional<EffectChoices> EffectChoices::parse(const std::vector<std::string>& arguments) {
    EffectChoices choices;
    if (!parseChoice(arguments, "costume", costumeTable, choices.costume) ||
        !parseChoice(arguments, "walker", walkerTable, choices.walker) ||
        !parseChoice(arguments, "vanish", vanishTable, choices.vanish))
        return std::nullopt;
    bool ok = false;
    choices.at = QString::fromStdString(option(arguments, "at", "0")).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Walks the arguments itself because --look may repeat; stopping one short keeps arguments[i +
    // 1] in range, and the set folds duplicates.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] != "--look")
            continue;
        const auto look = lookTable.fromRaw(arguments[i + 1]);
        if (!look)
            return std::nullopt;
        choices.looks.insert(*look);
    }
    return choices;
}

}  // namespace tavorix::tool
