// Any block file and contents file, then a few operations on them: no crash, no read outside
// a buffer, no endless walk; each operation either works or fails with one of the store's errors.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "notes/NoteStore.h"
#include "platform/Errors.h"

namespace {

std::string Folder() {
    static std::string dir = [] {
        char templ[] = "/tmp/fuzz-notes-XXXXXX";
        if (!::mkdtemp(templ)) std::abort();
        return std::string(templ);
    }();
    return dir;
}

void Put(const std::string& path, const uint8_t* p, size_t n) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (n) std::fwrite(p, 1, n, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // Byte 0 and 1: sizes of the two files (blocks up to 255 * 16 bytes, contents up to
    // 255 * 2); then the files; the rest drives the operations.
    size_t lynSize = std::min<size_t>(data[0] * 16u, size - 2);
    size_t cntSize = std::min<size_t>(data[1] * 2u, size - 2 - lynSize);
    const uint8_t* p = data + 2;
    const std::string lyn = Folder() + "/f.lyn", cnt = Folder() + "/f.CNT";
    Put(lyn, p, lynSize);
    Put(cnt, p + lynSize, cntSize);
    p += lynSize + cntSize;
    const uint8_t* end = data + size;

    std::string topic, text;
    while (end - p >= 3) {
        const uint8_t op = p[0], number = p[1], len = p[2];
        p += 3;
        const size_t length = len * 37u; // up to about 9400 bytes, 76 blocks
        const std::string body(length, static_cast<char>('a' + op % 26));
        try {
            switch (op % 5) {
            case 0: {
                const int status = tsy::ReadNote(lyn, number, topic, text);
                if (status < 0 || status > 2 || topic.size() > 40 || text.size() > 32767) std::abort();
                break;
            }
            case 1:
                if (tsy::ReadTopic(lyn, number, topic) > 3 || topic.size() > 40) std::abort();
                break;
            case 2: {
                const uint16_t n = tsy::AppendNote(lyn, "topic", body);
                if (tsy::ReadNote(lyn, n, topic, text) != (length ? 0 : 1) || text != body) std::abort();
                break;
            }
            case 3:
                if (tsy::RewriteNote(lyn, number, "again", body) == 0) {
                    if (tsy::ReadNote(lyn, number, topic, text) != (length ? 0 : 1) || text != body) std::abort();
                }
                break;
            default:
                tsy::DeleteNote(lyn, number);
                break;
            }
        } catch (const tsy::EError&) {
            // a damaged file or a full layer, reported with the store's own text
        }
    }
    ::unlink(lyn.c_str());
    ::unlink(cnt.c_str());
    return 0;
}
