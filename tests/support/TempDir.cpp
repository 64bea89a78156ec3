/*
 * Gives tests a private folder on disk, whole-file reads and writes as plain bytes, and the place
 * of the source tree.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tsy::test {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "tessany-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so templ then holds the real name.
    if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = templ;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string SourceDir() {
    // The environment variable, when set, overrides the path compiled in.
    const char* dir = std::getenv("TESSANY_SOURCE_DIR");
    return dir ? dir : TESSANY_SOURCE_DIR;
}

} // namespace tsy::test
