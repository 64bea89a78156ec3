// tessany-util find FILE.lyn WORD...: the notes holding every word, case ignored, as Find in
// Notes ranks them: number, topic and the line around the match, tab-separated, in UTF-8.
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
    for (size_t i = 1; i < args.size(); ++i) query += Utf8ToCp1252(args[i]) + " ";
    TNoteIndex index;
    index.SetLayers({args[0]});
    index.Refresh();
    const std::vector<TNoteHit> hits = index.Find(query);
    for (const TNoteHit& h : hits)
        std::printf("%u\t%s\t%s\n", h.Note, Cp1252ToUtf8(h.Topic).c_str(), Cp1252ToUtf8(h.Line).c_str());
    return hits.empty() ? 1 : 0; // as grep: 1 when nothing was found
}

const RegisterCommand reg("find", "FILE.lyn WORD...   print the notes holding every word (number, topic, line)", Run);

} // namespace
} // namespace tsy::util
