#pragma once
// The note layer store: a block file (".lyn", 128-byte blocks, block 0 the header with the
// head of the free list) and a contents file beside it (".CNT", one 43-byte record per note
// number: first block and topic). Every operation opens both files and closes them again.
//
// File errors end an operation with EInOutError ("File not found", "Read beyond end of file",
// "Disk full", "I/O error %d"); a damaged chain of blocks (one that loops, or a text that
// claims an impossible length) fails with EError(NoteFileDamaged) before anything is written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsy {

constexpr size_t NoteBlockSize = 128;
constexpr size_t NoteFirstBlockText = 124; // text bytes in a note's first block
constexpr size_t NoteBlockText = 126;      // text bytes in every further block
constexpr size_t NoteContentsRecordSize = 43;
constexpr size_t NoteTopicMax = 40;
constexpr size_t NoteTextMax = 32767;
constexpr uint32_t NoteNumberLimit = 65536; // note numbers 0..65535
constexpr uint32_t NoteBlockLimit = 65536;  // block numbers 0..65535 (0 is the header)

extern const char* const NoteFileDamaged;
extern const char* const NoteLayerFull;
extern const char* const NoteTextTooLong;
extern const char* const NotANoteLayer;

// Blocks a text of length bytes occupies.
size_t NoteBlocksFor(size_t length);

// The contents file of a block file: an existing sibling with ".CNT" in any case, else the
// name with its extension replaced by ".CNT".
std::string NoteContentsFile(const std::string& blockFile);

// Status 0: read (topic and text set); 1: a file is missing, the number lies beyond the
// contents, the block file is empty or the text is empty; 2: the note was deleted (empty topic).
int ReadNote(const std::string& fileName, int32_t noteNumber, std::string& topic, std::string& text);

// Reads the contents file only. Status 0: live note; 1: no contents file; 2: the number lies
// beyond the contents; 3: the note was deleted (its empty topic is returned).
int ReadTopic(const std::string& fileName, int32_t noteNumber, std::string& topic);

// Every live note of the layer, by number, from one read of the contents file (none when it
// is missing).
struct NoteTopic {
    uint16_t Number = 0;
    std::string Topic;
};
std::vector<NoteTopic> ReadTopics(const std::string& fileName);

// Stores a new note after the last one and returns its number. The topic is cut to 40
// characters; a text longer than 32767 bytes is refused (EError(NoteTextTooLong)). A block
// file with bytes in it but shorter than a block or without its contents file is not a note
// layer: refused before anything is written (EError: NotANoteLayer, the file's name on a
// second line).
uint16_t AppendNote(const std::string& fileName, std::string_view topic, std::string_view text);

// Replaces the topic and text of an existing note number (a deleted one is stored again).
// Status 0: stored; 1: a file is missing, the number lies beyond the contents or the block
// file is empty, and nothing was written.
int RewriteNote(const std::string& fileName, int32_t noteNumber, std::string_view topic, std::string_view text);

// RewriteNote for a window that read the note as readTopic and readText (the stored bytes):
// when the note is no longer that (another program changed or deleted it since), nothing is
// written and the status is 3. The check and the write happen under one lock of both files.
int RewriteNoteIfUnchanged(const std::string& fileName, int32_t noteNumber, std::string_view readTopic,
                           std::string_view readText, std::string_view topic, std::string_view text);

// Puts the note's blocks at the head of the free list and empties its contents record; the
// number is never given again. Status 0: deleted; 1: nothing to delete.
int DeleteNote(const std::string& fileName, int32_t noteNumber);

// A look into both files for tools: every contents record and the free list, as stored.
struct NoteLayout {
    struct Note {
        uint16_t FirstBlock = 0;
        std::string Topic;
        int16_t TextLength = 0;           // as stored in the first block (0 when unreadable)
        std::vector<uint16_t> Chain;      // the blocks followed from FirstBlock
        std::string ChainEnd;             // "" when the chain ends properly, else why it stopped
    };
    uint32_t BlockCount = 0;              // whole blocks in the block file, header included
    int64_t BlockFileSize = 0;
    int64_t ContentsSize = -1;            // -1: no contents file
    std::vector<Note> Notes;
    uint16_t FreeHead = 0;
    std::vector<uint16_t> FreeList;
    std::string FreeEnd;
};
// Throws EInOutError::NotFound when the block file is missing; a missing contents file
// gives no notes.
NoteLayout InspectNotes(const std::string& fileName);

} // namespace tsy
