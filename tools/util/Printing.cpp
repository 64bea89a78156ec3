/*
 * Turns values into plain ASCII text for the subcommands to print, and reports wrong usage,
 * damaged files and dialog warnings on standard error, which keeps them apart from the results on
 * standard output.
 */
#include "Printing.h"

#include <cstdint>
#include <cstdio>

namespace tsy::util {

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    // Taken as unsigned, a byte of 0x80 or more stays positive: 0xE9 becomes \xE9, where a signed
    // char would be widened to FFFFFFE9.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string Color(TColorRef32 c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(c));
    return buf;
}

int UsageError(const char* usage) {
    std::fprintf(stderr, "usage: tessany-util %s\n", usage);
    return 2;
}

int DamagedUnlessZero(const std::string& file, int status) {
    if (status != 0) std::fprintf(stderr, "tessany-util: %s is damaged\n", file.c_str());
    return status;
}

ModalResult CountingDialogs::MessageDlg(const std::string& text, MsgKind, unsigned) {
    ++Warnings;
    std::fprintf(stderr, "%s\n", text.c_str());
    return ModalResult::OK;
}

} // namespace tsy::util
