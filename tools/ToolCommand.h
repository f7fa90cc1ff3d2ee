#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavorix::tool {

// A subcommand of tavorix-tool. Each command file registers itself with a static
// ToolCommand::Registration, so adding a command touches no other file.
struct ToolCommand {
    using Run = std::function<int(const std::vector<std::string>& arguments)>;

    std::string usage;  // the argument synopsis, shown by `tavorix-tool help`
    Run run;

    static std::map<std::string, ToolCommand>& all();

    struct Registration {
        Registration(const std::string& name, std::string usage, Run run) {
            all()[name] = ToolCommand{std::move(usage), std::move(run)};
        }
    };
};

// Finds "--name value" in arguments; fallback when absent.
std::string option(const std::vector<std::string>& arguments, const std::string& name,
                   const std::string& fallback = {});
// The number given as "--name value", or fallback when absent; none when the value is not a
// finite number.
std::optional<double> numberOption(const std::vector<std::string>& arguments,
                                   const std::string& name, double fallback);
// The arguments that are neither options nor option values.
std::vector<std::string> positional(const std::vector<std::string>& arguments);

}  // namespace tavorix::tool
