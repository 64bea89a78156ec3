#pragma once
// Subcommands of tessany-util. Each command file registers itself with a static
// RegisterCommand; main dispatches on the first argument.
#include <string>
#include <vector>

namespace tsy::util {

// Runs with the arguments after the subcommand name; returns the exit status.
using CommandFn = int (*)(const std::vector<std::string>& args);

struct RegisterCommand {
    RegisterCommand(const char* name, const char* usage, CommandFn run);
};

} // namespace tsy::util
