/*
 * Finds the "[[...]]" links in a note's text and leads from a link to the note it names. One scan
 * cuts out and parses the bracketed parts, and the lookup by position runs that same scan. To
 * follow a link, its layer name is first made a file path, then that file's topics are compared
 * with the link's.
 */
#include "notes/NoteLinks.h"

#include "notes/NoteStore.h"
#include "platform/Cp1252.h"
#include "platform/System.h"

namespace tsy {

namespace {

bool NamesNoteLayer(std::string_view name) {
    return name.size() > 4 && SameCp1252TextIgnoringCase(name.substr(name.size() - 4), ".lyn");
}

// The link made of the inside of "[[...]]", or nothing when it names no note.
std::optional<TNoteLinkRef> Parse(std::string_view inside) {
    TNoteLinkRef link;
    std::string_view topic = TrimBlanks(inside);
    const size_t hash = topic.find('#');
    // Only a layer name before the first '#' splits the link: "C# notes" stays one topic, while
    // "other.lyn#A#B" gives the topic "A#B".
    if (hash != std::string_view::npos && NamesNoteLayer(TrimBlanks(topic.substr(0, hash)))) {
        link.Layer = std::string(TrimBlanks(topic.substr(0, hash)));
        topic = TrimBlanks(topic.substr(hash + 1));
    }
    if (topic.empty() || topic.size() > NoteTopicMax) return std::nullopt;
    link.Topic = std::string(topic);
    return link;
}

} // namespace

std::vector<TNoteLinkRef> FindNoteLinks(std::string_view text) {
    std::vector<TNoteLinkRef> links;
    size_t i = 0;
    while ((i = text.find("[[", i)) != std::string_view::npos) {
        size_t end = i + 2;
        while (end < text.size() && text[end] != '[' && text[end] != ']' && text[end] != '\r' &&
               text[end] != '\n')
            ++end;
        // At the end of the text substr gives less than two characters, so an unclosed link fails
        // here too.
        if (text.substr(end, 2) != "]]") {
            ++i; // "[[[Topic]]" links from its second bracket
            continue;
        }
        if (auto link = Parse(text.substr(i + 2, end - i - 2))) {
            link->Start = i;
            link->Length = end + 2 - i;
            links.push_back(std::move(*link));
        }
        i = end + 2;
    }
    return links;
}

std::optional<TNoteLinkRef> NoteLinkAt(std::string_view text, size_t position) {
    for (TNoteLinkRef& link : FindNoteLinks(text))
        if (position >= link.Start && position < link.Start + link.Length) return std::move(link);
    return std::nullopt;
}

std::string LinkedLayerFile(const std::string& fromLayer, const std::string& layer) {
    if (!layer.empty() && layer.front() == '/') return layer;
    const std::string dir = files::FilePath(fromLayer);
    // A layer given without a folder is searched for in the current one.
    const std::string found = files::FindIgnoreCase(dir.empty() ? "." : dir, layer);
    return found.empty() ? files::Join(dir, layer) : found;
}

int32_t FindNoteByTopic(const std::string& file, std::string_view topic) {
    // Topics come in number order, so of several equal ones the lowest number wins.
    for (const NoteTopic& t : ReadTopics(file))
        if (SameCp1252TextIgnoringCase(t.Topic, topic)) return t.Number;
    return -1;
}

} // namespace tsy
