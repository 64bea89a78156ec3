// tessany-util layer FILE.lym: prints a map layer file's header and every index entry with
// the object it holds. The format is described in tools/README.md.
#include <cstdio>
#include <memory>
#include <string>

#include "Commands.h"
#include "Printing.h"
#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"

namespace tsy::util {
namespace {

// The kind is read from the file, so a value outside the known ones must still print; PrintEntry
// puts the raw number beside the name.
const char* KindName(uint8_t kind) {
    switch (kind) {
    case okSymbol: return "symbol";
    case okRect: return "rect";
    case okLabel: return "label";
    case okLine: return "line";
    case okRegion: return "region";
    case okMarker: return "marker";
    case okMarkerScaled: return "marker-scaled";
    default: return "unknown";
    }
}

void PrintEntry(uint16_t n, const TObjEntry& e) {
    std::printf("entry %u %s kind %u %s level %d anchor %d %d bounds %d %d %d %d link %d gm %u data %d name-offset %d %d\n",
                n, e.Live() ? "live" : "dead", e.Kind, KindName(e.Kind), e.Level, e.Anchor.X, e.Anchor.Y,
                e.Bounds.Left, e.Bounds.Top, e.Bounds.Right, e.Bounds.Bottom, e.LinkPos, e.GMOnly, e.DataPos,
                e.NameDX, e.NameDY);
}

// Starts with a space and ends without a newline, so PrintObject can join pen and fill onto one
// line.
void PrintPen(const TLineStyle& p) {
    std::printf(" pen width %d style %u color %s", p.Width, p.Style, Color(p.Color).c_str());
}

void PrintFill(const TFillStyle& f) {
    std::printf(" fill style %u pattern %u color %s", f.Style, f.Pattern, Color(f.Color).c_str());
}

// Picks the output by the object's dynamic type. An object that matches none of the branches
// prints its name only.
void PrintObject(const TMapObj& obj) {
    std::printf("  name %s\n", Quoted(obj.Name).c_str());
    if (auto* s = dynamic_cast<const TMapSymbol*>(&obj)) {
        std::printf("  symbol shape %u size %d color %s spare %u\n", s->Shape, s->Size, Color(s->Color).c_str(), s->Spare);
    } else if (auto* r = dynamic_cast<const TMapRect*>(&obj)) {
        std::printf("  rect");
        PrintPen(r->Pen);
        PrintFill(r->Fill);
        std::printf("\n");
    } else if (auto* l = dynamic_cast<const TMapLabel*>(&obj)) {
        std::printf("  label font %s size %d style %u color %s reserved %d\n", Quoted(l->FontName).c_str(), l->FontSize,
                    l->FontStyle, Color(l->FontColor).c_str(), l->Reserved);
    } else if (auto* m = dynamic_cast<const TMapMarker*>(&obj)) {
        std::printf("  marker lib %u icon %u file %s\n", m->LibIndex, m->IconIndex, Quoted(m->IconFile).c_str());
    } else if (auto* line = dynamic_cast<const TMapLine*>(&obj)) {
        // A region also passes the cast to TMapLine, so it is told apart here and shares the pen
        // and node output, adding its fill.
        const auto* region = dynamic_cast<const TMapRegion*>(&obj);
        std::printf("  %s", region ? "region" : "line");
        PrintPen(line->Pen);
        if (region) PrintFill(region->Fill);
        std::printf(" nodes %d\n", line->NodeCount);
        // Points are numbered from 1, so the loop runs up to and including NodeCount.
        for (int i = 1; i <= line->NodeCount; ++i)
            std::printf("  point %d %d %d\n", i, line->Points[i].X, line->Points[i].Y);
    }
}

// Prints the header, then each entry followed by its object. Damage to one entry or record is
// reported in the listing and sets status to 1, but the loop goes on so that later entries are
// still shown.
int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("layer FILE.lym");
    TMapDatabase db(args[0], TMapDatabase::OpenMode::ReadOnly);
    if (!db.HasFile()) throw EFOpenError::Open(args[0]);
    const TMapFileHeader& h = db.FileHeader();
    int blocks = 0;
    // A block position of 0 means the block is not present, so only the others are counted and
    // listed.
    for (int32_t pos : h.BlockPos) blocks += pos != 0;
    std::printf("layer %s\n", args[0].c_str());
    std::printf("count %d\n", h.Count);
    std::printf("extent %d %d %d %d\n", h.Extent.Left, h.Extent.Top, h.Extent.Right, h.Extent.Bottom);
    std::printf("zoom %d %d\n", h.MinZoom, h.MaxZoom);
    std::printf("blocks %d\n", blocks);
    for (int b = 0; b < MaxBlocks; ++b)
        if (h.BlockPos[b] != 0) std::printf("block %d at %d\n", b, h.BlockPos[b]);
    int status = 0;
    // The counter is wider than the 16-bit entry number: with a count of 65535, a uint16_t would
    // wrap to 0 and the loop would not end.
    for (int32_t n = 1; n <= h.Count; ++n) {
        const auto number = static_cast<uint16_t>(n);
        TObjEntry e;
        try {
            // There are two ways to fail: a false return is listed as missing, an EError as
            // unreadable. Neither leaves an entry to print, so both skip to the next number.
            if (!db.ReadEntry(number, e)) {
                std::printf("entry %d missing\n", n);
                status = 1;
                continue;
            }
        } catch (const EError& err) {
            std::printf("entry %d unreadable: %s\n", n, err.what());
            status = 1;
            continue;
        }
        // Printed before the object is loaded, so the entry stays visible even when its record
        // cannot be read. Dead entries take the same path as live ones.
        PrintEntry(number, e);
        try {
            std::unique_ptr<TMapObj> obj;
            db.LoadObject(number, obj);
            PrintObject(*obj);
        } catch (const EError& err) {
            std::printf("  record unreadable: %s\n", err.what());
            status = 1;
        }
    }
    return DamagedUnlessZero(args[0], status);
}

const RegisterCommand reg("layer", "FILE.lym   print a map layer's header, entries and objects", Run);

} // namespace
} // namespace tsy::util
