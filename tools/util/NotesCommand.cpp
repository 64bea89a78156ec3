// tessany-util notes FILE.lyn: every note of a note layer with its status, topic, length and
// chain of blocks, then the free list.
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "notes/NoteStore.h"

namespace tsy::util {
namespace {

std::string Blocks(const std::vector<uint16_t>& chain, const std::string& end) {
    std::string s;
    for (uint16_t b : chain) s += " " + std::to_string(b);
    if (!end.empty()) s += " (" + end + ")";
    return s;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tessany-util notes FILE.lyn\n");
        return 2;
    }
    const NoteLayout l = InspectNotes(args[0]);
    std::printf("%s: %u blocks of 128 bytes (header included), %zu notes in %s\n", args[0].c_str(), l.BlockCount,
                l.Notes.size(), NoteContentsFile(args[0]).c_str());
    for (size_t n = 0; n < l.Notes.size(); ++n) {
        const auto& note = l.Notes[n];
        if (note.FirstBlock == 0) {
            std::printf("note %zu deleted\n", n);
            continue;
        }
        const char* status = note.TextLength == 0 ? "empty" : note.TextLength < 0 ? "damaged" : "live";
        const size_t room = note.Chain.empty() ? 0 : NoteFirstBlockText + NoteBlockText * (note.Chain.size() - 1);
        std::string end = note.ChainEnd;
        if (note.TextLength > 0 && static_cast<size_t>(note.TextLength) > room && end.empty())
            end = "the chain holds only " + std::to_string(room) + " bytes";
        std::printf("note %zu %s length %d topic \"%s\" blocks%s\n", n, status, note.TextLength, note.Topic.c_str(),
                    Blocks(note.Chain, end).c_str());
    }
    if (l.FreeHead == 0) std::printf("free list: empty\n");
    else std::printf("free list:%s\n", Blocks(l.FreeList, l.FreeEnd).c_str());
    return 0;
}

const RegisterCommand reg("notes", "FILE.lyn   list the notes, their blocks and the free list", Run);

} // namespace
} // namespace tsy::util
