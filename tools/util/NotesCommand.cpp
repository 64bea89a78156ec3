// tessany-util notes FILE.lyn: every note of a note layer with its status, topic, length and
// chain of blocks, then the free list.
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "Printing.h"
#include "notes/NoteStore.h"

namespace tsy::util {
namespace {

// Each number brings its own leading space, so callers put the result directly after a word:
// blocks 3 and 7 give " 3 7", an empty chain " none".
std::string Blocks(const std::vector<uint16_t>& chain) {
    std::string s;
    for (uint16_t b : chain) s += " " + std::to_string(b);
    return s.empty() ? " none" : s;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("notes FILE.lyn");
    const NoteLayout l = InspectNotes(args[0]);
    int status = 0;
    // Prints a finding below the line it belongs to and makes the exit status 1, but lets the
    // listing go on, so one run shows all findings.
    auto problem = [&](const std::string& text) {
        std::printf("  %s\n", text.c_str());
        status = 1;
    };
    std::printf("notes %s\n", args[0].c_str());
    // A negative size stands for no contents at all; a size of 0 still prints the contents line,
    // with its count of notes.
    if (l.ContentsSize < 0) std::printf("contents none\n");
    else std::printf("contents %s notes %zu\n", Quoted(NoteContentsFile(args[0])).c_str(), l.Notes.size());
    std::printf("blocks %u\n", l.BlockCount);
    if (l.BlockFileSize % static_cast<int64_t>(NoteBlockSize) != 0)
        problem("block file ends with " + std::to_string(l.BlockFileSize % NoteBlockSize) + " bytes of a cut-off block");
    if (l.ContentsSize > 0 && l.ContentsSize % NoteContentsRecordSize != 0)
        problem("contents end with " + std::to_string(l.ContentsSize % NoteContentsRecordSize) + " bytes of a cut-off record");
    for (size_t n = 0; n < l.Notes.size(); ++n) {
        const auto& note = l.Notes[n];
        // First block 0 marks a deleted note. It keeps its number in the listing, and its length
        // and chain are not checked.
        if (note.FirstBlock == 0) {
            std::printf("note %zu deleted\n", n);
            continue;
        }
        const char* kind = note.TextLength == 0 ? "empty" : note.TextLength < 0 ? "damaged" : "live";
        std::printf("note %zu %s length %d topic %s blocks%s\n", n, kind, note.TextLength, Quoted(note.Topic).c_str(),
                    Blocks(note.Chain).c_str());
        if (!note.ChainEnd.empty()) problem("chain " + note.ChainEnd);
        // The first block has room for NoteFirstBlockText bytes and each later one for
        // NoteBlockText, so three blocks hold the first plus twice the second. An empty chain is
        // handled apart because size() - 1 would wrap around.
        const size_t room = note.Chain.empty() ? 0 : NoteFirstBlockText + NoteBlockText * (note.Chain.size() - 1);
        // The sign is tested before the cast to size_t, which would turn -1 into a huge length. A
        // chain that ended badly was reported above, so its lack of room isn't reported again.
        if (note.TextLength < 0) problem("negative length");
        else if (static_cast<size_t>(note.TextLength) > room && note.ChainEnd.empty())
            problem("chain holds only " + std::to_string(room) + " bytes");
    }
    std::printf("free-list%s\n", Blocks(l.FreeList).c_str());
    if (!l.FreeEnd.empty()) problem("free list " + l.FreeEnd);
    return DamagedUnlessZero(args[0], status);
}

const RegisterCommand reg("notes", "FILE.lyn   print a note layer's notes, their blocks and the free list", Run);

} // namespace
} // namespace tsy::util
