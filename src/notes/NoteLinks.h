#pragma once
// Links between notes written in a note's text: "[[Topic]]" names a note of the same layer by
// its topic, "[[other.lyn#Topic]]" a note of another layer. The text stays plain text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsy {

struct TNoteLinkRef {
    size_t Start = 0; // of the whole "[[...]]"
    size_t Length = 0;
    std::string Layer; // "" for the layer holding the link
    std::string Topic;
    bool operator==(const TNoteLinkRef&) const = default;
};

// Every link of a text (Windows-1252), left to right. Inside the brackets a link holds no
// bracket and no line break; its topic is not empty and fits a topic's 40 characters.
std::vector<TNoteLinkRef> FindNoteLinks(std::string_view text);
// The link whose brackets cover position, if any.
std::optional<TNoteLinkRef> NoteLinkAt(std::string_view text, size_t position);

// The block file a link's layer names, seen from the layer holding the link: a relative
// name lies in that layer's folder (its case ignored when the file is there in another case).
std::string LinkedLayerFile(const std::string& fromLayer, const std::string& layer);
// The live note of a layer whose topic is topic (case ignored), or -1.
int32_t FindNoteByTopic(const std::string& file, std::string_view topic);

} // namespace tsy
