// tessany-util links FILE.LNK: every record of a link file in file order with its position,
// kind, target, value and next position; view records with the names of their layers.
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "Printing.h"
#include "links/LinkDatabase.h"
#include "platform/FileStream.h"

namespace tsy::util {
namespace {

// Holds the whole file in memory and walks it once in Run. Settle must fill ok_ before that walk
// starts: until then Parses answers false for each position but the end of the file, and no
// deleted link could be recognised as a view link by what follows it.
class Dump {
public:
    explicit Dump(std::vector<uint8_t> bytes) : b_(std::move(bytes)) {}

    // Returns 0 when the walk ends exactly at the end of the file, otherwise 1. What was read
    // before a broken spot is already printed. A file that holds just the magic gives its size
    // line and 0.
    int Run() {
        const int64_t size = static_cast<int64_t>(b_.size());
        // The length is tested first because memcmp reads LinkMagicSize bytes.
        if (size < static_cast<int64_t>(LinkMagicSize)) {
            std::fprintf(stderr, "Cannot read this Tessany link file\n");
            return 1;
        }
        if (std::memcmp(b_.data(), LinkFileMagic, LinkMagicSize) != 0) {
            std::fprintf(stderr, "This file is NOT a Tessany link file\n");
            return 1;
        }
        std::printf("size %lld\n", static_cast<long long>(size));
        Settle();
        int64_t pos = LinkMagicSize;
        while (pos < size) {
            // Record does no bounds check, so a whole record must fit before it is decoded.
            if (pos + static_cast<int64_t>(LinkRecordSize) > size) {
                std::printf("  %lld bytes left at %lld, too few for a record\n", static_cast<long long>(size - pos),
                            static_cast<long long>(pos));
                return 1;
            }
            // Example for a deleted link: if the bytes after it are 01 00 03 and three letters,
            // ListEnd gives after + 6. It counts as a view link if the file reads as records from
            // there but not from after. If both readings work, or neither does, it is taken as a
            // link without layers.
            const TLinkObj o = Record(pos);
            const int64_t after = pos + static_cast<int64_t>(LinkRecordSize);
            // The kind of a deleted link is gone: it was a view link when a layer list must
            // follow for the rest of the file to read as records.
            const bool view = o.LinkKind == lnkView || (o.LinkKind == lnkDeleted && !Parses(after) && ListEnd(after) >= 0 &&
                                                        Parses(ListEnd(after)));
            std::string kind = KindName(o.LinkKind);
            if (o.LinkKind == lnkDeleted && view) kind += " view";
            std::printf("record %lld %s %s value %u next %d\n", static_cast<long long>(pos), kind.c_str(),
                        TargetText(o, view).c_str(), o.Value, o.Next);
            if (view) {
                // A deleted link gets here only with a list that fits, so -1 can come only from a
                // record whose kind is lnkView.
                pos = Layers(after);
                if (pos < 0) return 1;
            } else {
                pos = after;
            }
        }
        return 0;
    }

private:
    TLinkObj Record(int64_t pos) const { return DecodeLinkRecord(b_.data() + pos); }
    // Works out, for every position a record could start at, whether the file from there on
    // reads as whole records (and layer lists) of known kinds. Each answer depends only on
    // later positions, so they are settled from the end of the file backwards.
    void Settle() {
        const int64_t size = static_cast<int64_t>(b_.size());
        // First pass: collect each position that can be reached from the first record, following
        // both readings of a deleted link.
        std::vector<int64_t> todo{static_cast<int64_t>(LinkMagicSize)};
        std::set<int64_t> starts;
        while (!todo.empty()) {
            const int64_t pos = todo.back();
            todo.pop_back();
            // Two readings can meet again at one position; the set keeps it from being followed
            // twice.
            if (pos >= size || !starts.insert(pos).second) continue;
            for (int64_t next : Successors(pos)) todo.push_back(next);
        }
        // Successors lie behind their record, so going from the highest position down finds their
        // answers already in ok_.
        for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
            const int64_t pos = *it;
            bool ok = false;
            if (pos + static_cast<int64_t>(LinkRecordSize) <= size) {
                const TLinkObj o = Record(pos);
                const int64_t after = pos + static_cast<int64_t>(LinkRecordSize);
                const int64_t end = ListEnd(after);
                // A view link needs a list that fits; a deleted link may have one or not. A kind
                // above lnkView makes the position fail.
                if (o.LinkKind == lnkView) ok = end >= 0 && Parses(end);
                else if (o.LinkKind == lnkDeleted) ok = Parses(after) || (end >= 0 && Parses(end));
                else ok = o.LinkKind < lnkView && Parses(after);
            }
            ok_[pos] = ok;
        }
    }
    std::vector<int64_t> Successors(int64_t pos) const {
        if (pos + static_cast<int64_t>(LinkRecordSize) > static_cast<int64_t>(b_.size())) return {};
        const TLinkObj o = Record(pos);
        const int64_t after = pos + static_cast<int64_t>(LinkRecordSize);
        const int64_t end = ListEnd(after);
        std::vector<int64_t> out;
        // Unknown kinds are followed too, though Settle rejects them: Run steps over such a record
        // in the same way and needs answers for the positions behind it.
        if (o.LinkKind != lnkView) out.push_back(after);
        if ((o.LinkKind == lnkView || o.LinkKind == lnkDeleted) && end >= 0) out.push_back(end);
        return out;
    }
    bool Parses(int64_t pos) const {
        // The end of the file is a good place to stop. A position missing from ok_, such as one
        // nobody could reach, counts as unreadable.
        if (pos == static_cast<int64_t>(b_.size())) return true;
        const auto it = ok_.find(pos);
        return it != ok_.end() && it->second;
    }
    // End of the layer list at pos, or -1 when it does not fit in the file.
    int64_t ListEnd(int64_t pos) const {
        const int64_t size = static_cast<int64_t>(b_.size());
        if (pos + 2 > size) return -1;
        // The count is stored low byte first: bytes 02 01 mean 2 + 256 = 258 layers.
        const int count = b_[pos] | (b_[pos + 1] << 8);
        pos += 2;
        for (int i = 0; i < count; ++i) {
            // The bound is tested before the length byte is read. A name may end exactly at the
            // end of the file. With a list at 100 that has names of 3 and 0 bytes, pos goes 102,
            // 106, 107, and 107 is returned.
            if (pos >= size || b_[pos] > LinkNameMax || pos + 1 + b_[pos] > size) return -1;
            pos += 1 + b_[pos];
        }
        return pos;
    }
    int64_t Layers(int64_t pos) const {
        const int64_t end = ListEnd(pos);
        if (end < 0) {
            std::printf("  layer list at %lld runs past the end of the file\n", static_cast<long long>(pos));
            return -1;
        }
        const int count = b_[pos] | (b_[pos + 1] << 8);
        std::printf("  layers %d", count);
        // No bounds checks are needed here, since ListEnd has already walked the same length
        // bytes.
        for (int64_t p = pos + 2; p < end; p += 1 + b_[p])
            std::printf(" %s", Quoted(std::string(reinterpret_cast<const char*>(&b_[p + 1]), b_[p])).c_str());
        std::printf("\n");
        return end;
    }
    static std::string KindName(TLinkKind k) {
        switch (k) {
        case lnkDeleted: return "deleted";
        case lnkNote: return "note";
        case lnkWorld: return "world";
        case lnkImage: return "image";
        case lnkView: return "view";
        }
        return "kind " + std::to_string(static_cast<int>(k));
    }
    static std::string TargetText(const TLinkObj& o, bool view) {
        if (view) {
            const TViewPlacement v = TargetView(o.Target);
            // The buffer is large enough: the fixed text is under 60 characters and nine 32-bit
            // numbers take at most 11 each.
            char buf[200];
            std::snprintf(buf, sizeof buf, "window top %d left %d width %d height %d view %d %d %d %d level %d",
                          v.Top, v.Left, v.Width, v.Height, v.View.ScaleNum, v.View.ScaleDen, v.View.OriginX,
                          v.View.OriginY, v.View.Level);
            return buf;
        }
        // The first byte of the target is the length of the text. It is capped at LinkTargetSize -
        // 1 so that a wrong length can't read beyond the array.
        return "target " + Quoted(std::string(reinterpret_cast<const char*>(o.Target.data() + 1),
                                              std::min<size_t>(o.Target[0], LinkTargetSize - 1)));
    }

    std::vector<uint8_t> b_;
    // Filled by Settle: start position to whether the rest of the file reads as whole records from
    // there.
    std::map<int64_t, bool> ok_;
};

int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("links FILE.LNK");
    FileStream f(args[0], FileStream::Mode::Read);
    std::vector<uint8_t> bytes(static_cast<size_t>(f.Size()));
    f.Read(bytes.data(), bytes.size());
    std::printf("links %s\n", args[0].c_str());
    return DamagedUnlessZero(args[0], Dump(std::move(bytes)).Run());
}

const RegisterCommand reg("links", "FILE.LNK   print a link file's records and view layer lists", Run);

} // namespace
} // namespace tsy::util
