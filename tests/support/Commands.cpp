/*
 * Runs shell commands through popen and system. HaveProgram builds on CommandOutput, so a program
 * counts as present when its --version prints something to standard output, whatever its exit
 * status.
 */
#include "support/Commands.h"

#include <cstdio>
#include <cstdlib>

namespace tsy::test {

std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

bool HaveProgram(const std::string& name) {
    return !CommandOutput(name + " --version 2>/dev/null").empty();
}

bool RunQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace tsy::test
