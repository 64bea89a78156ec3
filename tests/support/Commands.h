#pragma once
// Running the command-line tools some tests check against (the GDAL tools).
#include <string>

namespace tsy::test {

// What the shell command writes to its standard output ("" when it cannot run).
std::string CommandOutput(const std::string& command);
// True when the program answers `NAME --version`.
bool HaveProgram(const std::string& name);
// Runs the command with its output discarded; true when it succeeded.
bool RunQuietly(const std::string& command);

} // namespace tsy::test
