// tessany-util backdrop FILE.lyb: prints a backdrop file's registration and the picture a
// backdrop layer would take from beside it. The format is described in tools/README.md.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "Printing.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "world/Backdrop.h"
#include "world/World.h"

namespace tsy::util {
namespace {

int Run(const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("backdrop FILE.lyb");
    const Tworld world; // the user coordinates of a new world
    const TBackdropHeader h = ReadBackdropHeader(args[0], world);
    std::printf("backdrop %s\n", args[0].c_str());
    std::printf("form %s\n", h.OldForm ? "old" : "current");
    if (!h.OldForm)
        std::printf("user top-left-y %.17g top-left-x %.17g bottom-right-x %.17g bottom-right-y %.17g\n",
                    h.UserTopLeftY, h.UserTopLeftX, h.UserBottomRightX, h.UserBottomRightY);
    std::printf("corners %d %d %d %d\n", h.TopLeftX, h.TopLeftY, h.BottomRightX, h.BottomRightY);
    std::printf("zoom %d %d\n", h.MinZoom, h.MaxZoom);
    std::printf("level %d\n", h.Level);
    std::string picture = files::FindSibling(args[0], ".BMP");
    if (picture.empty()) picture = files::FindSibling(args[0], ".GIF");
    if (picture.empty()) {
        std::printf("picture none\n");
    } else {
        const auto bitmap = LoadBackdropPicture(args[0]);
        std::printf("picture %s %dx%d\n", Quoted(picture).c_str(), bitmap->Width(), bitmap->Height());
    }
    return 0;
}

const RegisterCommand reg("backdrop", "FILE.lyb   print a backdrop file's registration and picture", Run);

} // namespace
} // namespace tsy::util
