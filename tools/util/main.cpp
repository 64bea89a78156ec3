// tessany-util: looks into Tessany's files and converts them from the command line.
#include <cstdio>
#include <map>
#include <string>

#include "Commands.h"
#include "platform/Errors.h"

namespace tsy::util {
namespace {
struct Command {
    const char* usage;
    CommandFn run;
};
// Built on the first call, because the RegisterCommand objects of different files are constructed
// before main in no fixed order, and a plain global map might not exist yet.
std::map<std::string, Command>& Registry() {
    static std::map<std::string, Command> commands;
    return commands;
}
} // namespace

RegisterCommand::RegisterCommand(const char* name, const char* usage, CommandFn run) {
    // A name registered twice keeps the later command.
    Registry()[name] = {usage, run};
}
} // namespace tsy::util

int main(int argc, char** argv) {
    using namespace tsy::util;
    // Looked up with count, since [] would add an unknown name as an empty entry.
    if (argc < 2 || !Registry().count(argv[1])) {
        std::fprintf(stderr, "usage: tessany-util COMMAND ARGS...\n");
        for (const auto& [name, c] : Registry()) std::fprintf(stderr, "  tessany-util %s %s\n", name.c_str(), c.usage);
        return 2;
    }
    try {
        // With nothing after the command name, argv + 2 equals argv + argc and the command gets an
        // empty vector.
        return Registry()[argv[1]].run(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const tsy::EAbort&) {
        return 1; // the store has printed its message
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessany-util: %s\n", tsy::ErrorMessage(e).c_str());
        return 1;
    }
}
