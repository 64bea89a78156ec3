#pragma once
// Rewrites a map layer file without its dead entries.
#include <string>

namespace tsy {

// Copies the live objects of layerFile into a temporary "TSY" file in the layer's own folder
// and renames that over the layer once the copy is complete; on any failure the layer is
// left as it was and the temporary file is removed. Objects whose entry or record cannot be
// read are left out only when the user agrees (PackLeavesOutQuestion); otherwise EAbort.
void PackLayer(const std::string& layerFile);

// "3 objects of this layer could not be read. Pack the layer without them?"
std::string PackLeavesOutQuestion(int unreadable);
// "3 objects of this layer could not be read and were not copied."
std::string NotCopiedText(int unreadable);

} // namespace tsy
