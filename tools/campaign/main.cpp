// tessany-campaign: writes the sample campaign into a folder.
// usage: tessany-campaign OUTDIR [COAST.lib]
#include <cstdio>
#include <exception>
#include <string>

#include "Campaign.h"
#include "platform/Errors.h"
#include "platform/System.h"

// Exit status is 2 for a wrong argument count, 1 for a missing folder or a failed write, and 0 on
// success.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tessany-campaign OUTDIR [COAST.lib]\n");
        return 2;
    }
    const std::string out = argv[1];
    // The name is appended directly, so this relies on ProgramDir ending in a separator.
    const std::string coast = argc == 3 ? argv[2] : tsy::files::ProgramDir() + "coast.lib";
    if (!tsy::files::DirectoryExists(out)) {
        std::fprintf(stderr, "campaign: no folder %s\n", out.c_str());
        return 1;
    }
    try {
        // EAbort is caught ahead of std::exception so that no second message is printed for it.
        tsy::campaign::WriteCampaign(out, coast);
    } catch (const tsy::EAbort&) {
        return 1; // the store has said why
    } catch (const std::exception& e) {
        std::fprintf(stderr, "campaign: %s\n", e.what());
        return 1;
    }
    std::printf("campaign written to %s\n", out.c_str());
    return 0;
}
