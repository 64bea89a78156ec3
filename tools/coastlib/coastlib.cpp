// coastlib: writes the fractal seed file from extracted coastlines.
// usage: tessany-coastlib COASTLINES.txt OUT.lib
// The input holds, per coastline, a name line, a point count line and one "x y" line per
// point in world units (tools/coastlib/extract.mjs writes it).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "mapstore/MapDatabase.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"
#include "platform/System.h"

int main(int argc, char** argv) {
    using namespace tsy;
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessany-coastlib COASTLINES.txt OUT.lib\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "coastlib: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        files::Delete(argv[2]); // a fresh file, not objects appended to an old one
        TMapDatabase db(argv[2]);
        RecordingCanvas canvas;
        const TViewTransform view;
        std::string name;
        int lines = 0;
        while (std::getline(in, name)) {
            if (name.empty()) continue;
            int n = 0;
            if (!(in >> n) || n < 3 || n > MaxNodes) {
                std::fprintf(stderr, "coastlib: bad point count for %s\n", name.c_str());
                return 1;
            }
            TMapLine line;
            line.Name = name.substr(0, MaxNameLength);
            for (int i = 0; i < n; ++i) {
                int32_t x = 0, y = 0;
                if (!(in >> x >> y)) {
                    std::fprintf(stderr, "coastlib: %s ends early\n", name.c_str());
                    return 1;
                }
                line.AddPoint({x, y}, canvas, view);
            }
            in.ignore(1 << 20, '\n');
            if (db.AddObject(line) == 0) {
                std::fprintf(stderr, "coastlib: index full\n");
                return 1;
            }
            ++lines;
        }
        db.Close();
        std::printf("%d coastlines written to %s\n", lines, argv[2]);
        return lines >= 7 ? 0 : 1;
    } catch (const EAbort&) {
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "coastlib: %s\n", e.what());
        return 1;
    }
}
