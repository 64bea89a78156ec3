// The mixed map layer of the painting benchmarks: a quarter symbols, a quarter filled
// rectangles, lines, filled regions and a few labels, spread over 4,000,000 x 3,000,000 world
// units at random from a seed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mapstore/MapDatabase.h"
#include "platform/RecordingCanvas.h"

namespace tsy {

// Fills a new layer file with generated objects, passing each one to the database as soon as it is
// built. Position, colour, shape and size all come from one generator seeded by the caller, so the
// same seed and count give the same objects. That holds only while the order of the rnd calls
// stays as it is: an added or moved call changes everything drawn after it.
constexpr int32_t kSpanX = 4000000, kSpanY = 3000000, kLeft = 1000000, kTop = 1000000;

inline void WriteMixedLayer(const std::string& file, int objects, uint32_t seed) {
    TMapDatabase db(file);
    RecordingCanvas rc;
    const TViewTransform v{1, 1, 0, 0, 0};
    uint32_t s = seed;
    auto rnd = [&](uint32_t n) {
        // The unsigned product wraps modulo 2^32. The lowest bits of such a generator repeat after
        // short periods, so the shift drops eight of them before the remainder is taken.
        s = s * 1103515245u + 12345u;
        return static_cast<int32_t>((s >> 8) % n);
    };
    for (int i = 0; i < objects; ++i) {
        // The 20000 held back keeps whole objects inside the span, since a line's nodes lie up to
        // 14999 beyond x and a rectangle's far corner up to 9999.
        const int32_t x = kLeft + rnd(kSpanX - 20000), y = kTop + rnd(kSpanY - 20000);
        const TColorRef32 c = StandardColors[static_cast<size_t>(rnd(16))];
        std::unique_ptr<TMapObj> o;
        switch (i % 20) {
        case 0: case 1: case 2: case 3: case 4: {
            auto sym = std::make_unique<TMapSymbol>();
            sym->Shape = static_cast<uint16_t>(rnd(5));
            sym->Size = 3;
            sym->Color = c;
            o = std::move(sym);
            o->AddPoint({x, y}, rc, v);
            break;
        }
        case 5: case 6: case 7: case 8: case 9: {
            auto r = std::make_unique<TMapRect>();
            r->Fill = {bsSolid, 0, c};
            o = std::move(r);
            o->AddPoint({x, y}, rc, v);
            o->AddPoint({x + 2000 + rnd(8000), y + 2000 + rnd(8000)}, rc, v);
            break;
        }
        case 19: {
            auto l = std::make_unique<TMapLabel>();
            l->Name = "Ford";
            l->FontSize = 8;
            o = std::move(l);
            o->AddPoint({x, y}, rc, v);
            break;
        }
        default: {
            std::unique_ptr<TMapLine> l = (i % 20) < 15 ? std::make_unique<TMapLine>() : std::make_unique<TMapRegion>();
            l->Pen = {1, psSolid, c};
            if (auto* r = dynamic_cast<TMapRegion*>(l.get())) r->Fill = {bsSolid, 0, c};
            const int n = 4 + rnd(5);
            for (int k = 0; k < n; ++k) l->AddPoint({x + rnd(15000), y + rnd(15000)}, rc, v);
            o = std::move(l);
            break;
        }
        }
        db.AddObject(*o);
    }
    db.Close();
}

} // namespace tsy
