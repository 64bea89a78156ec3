// tessany-util find FILE.lyn WORD...: the notes holding every word, case ignored, as Find in
// Notes ranks them: number, topic and the line around the match; last the number found.
#include <cstdio>
#include <string>
#include <vector>

#include "Commands.h"
#include "Printing.h"
#include "notes/NoteFinder.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/System.h"

namespace tsy::util {
namespace {

const char* const kUsage = "find FILE.lyn WORD...";

int Run(const std::vector<std::string>& args) {
    if (args.size() < 2) return UsageError(kUsage);
    if (!files::Exists(args[0])) throw EInOutError::NotFound();
    std::string query;
    for (size_t i = 1; i < args.size(); ++i)
        query += Utf8ToCp1252(args[i]) + " ";
    TNoteIndex index;
    index.SetLayers({args[0]});
    index.Refresh();
    const std::vector<TNoteHit> hits = index.Find(query);
    for (const TNoteHit& h : hits)
        std::printf("note %u topic %s line %s\n", h.Note, Quoted(h.Topic).c_str(), Quoted(h.Line).c_str());
    std::printf("found %zu\n", hits.size());
    const auto problems = index.Problems();
    for (const auto& [file, problem] : problems)
        std::fprintf(stderr, "tessany-util: %s\n", problem.c_str());
    return DamagedUnlessZero(args[0], problems.empty() ? 0 : 1);
}

const RegisterCommand reg("find",
                          "FILE.lyn WORD...   print the notes holding every word (number, topic, line)", Run);

} // namespace
} // namespace tsy::util
