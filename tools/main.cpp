/*
 * Starts the tool: prepares frame memory and Qt, finds the command named by the first argument and
 * returns its result as the exit code. Commands come from a shared map, which the usage text also
 * lists. The helpers split a command's arguments into options and positional files.
 */
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ToolCommand.h"
#include "base/FrameMemory.h"

namespace tavorix::tool {

// Created on first call, so static initialisers in other files can use it in any order.
std::map<std::string, ToolCommand>& ToolCommand::all() {
    static std::map<std::string, ToolCommand> commands;
    return commands;
}

std::string option(const std::vector<std::string>& arguments, const std::string& name,
                   const std::string& fallback) {
    // The first match wins. Stopping one short ignores a trailing option without a value.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--" + name)
            return arguments[i + 1];
    }
    return fallback;
}

std::optional<double> numberOption(const std::vector<std::string>& arguments,
                                   const std::string& name, double fallback) {
    const std::string text = option(arguments, name);
    if (text.empty())
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Rejects leftovers and non-finite values: "12px" stops at "p" and gives nullopt, not the
    // fallback.
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::vector<std::string> positional(const std::vector<std::string>& arguments) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].rfind("--", 0) == 0) {
            // Every option takes a value: a.png --background none b.png leaves a.png and b.png.
            ++i;
            continue;
        }
        result.push_back(arguments[i]);
    }
    return result;
}

}  // namespace tavorix::tool

namespace {

void printUsage() {
    std::fprintf(stderr, "usage: tavorix-tool COMMAND [ARGUMENTS]\n\ncommands:\n");
    for (const auto& [name, command] : tavorix::tool::ToolCommand::all()) {
        std::fprintf(stderr, "  %s %s\n", name.c_str(), command.usage.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    tavorix::FrameMemory::configure();
    // Qt's image plug-ins and fonts want an application object; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Reads the platform variable, and strips Qt's own arguments from argc and argv, hence the
    // count check afterwards.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        printUsage();
        return 2;
    }
    if (std::string(argv[1]) == "help") {
        printUsage();
        return 0;
    }
    auto& commands = tavorix::tool::ToolCommand::all();
    const auto found = commands.find(argv[1]);
    if (found == commands.end()) {
        printUsage();
        return 2;
    }
    std::vector<std::string> arguments(argv + 2, argv + argc);
    return found->second.run(arguments);
}
