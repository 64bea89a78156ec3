/*
 * Copies a layer into a fresh temporary file, asks about any objects that could not be read, and
 * then puts the copy in the layer's place.
 */
#include "lineops/Pack.h"

#include "mapstore/MapDatabase.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/System.h"

namespace tsy {

namespace {
std::string CouldNotBeRead(int n) {
    return n == 1 ? "1 object of this layer could not be read"
                  : std::to_string(n) + " objects of this layer could not be read";
}
} // namespace

std::string PackLeavesOutQuestion(int unreadable) {
    return CouldNotBeRead(unreadable) + (unreadable == 1 ? ". Pack the layer without it?" : ". Pack the layer without them?");
}

std::string NotCopiedText(int unreadable) {
    return CouldNotBeRead(unreadable) + (unreadable == 1 ? " and was not copied." : " and were not copied.");
}

void PackLayer(const std::string& layerFile) {
    // Beside the layer, so the final rename never crosses a volume.
    const std::string target = files::ReplaceTarget(files::Absolute(layerFile));
    const std::string folder = files::FilePath(target);
    const std::string temp = files::MakeTemp("TSY", folder);
    files::Delete(temp); // the store creates it afresh
    try {
        // Set inside the block but needed after it, when the question is put.
        int unreadable = 0;
        {
            // The block ends both stores before the rename or delete below, which Windows can
            // refuse while a file is open.
            TMapDatabase packed(temp);
            TMapDatabase source(layerFile);
            unreadable = source.CopyAllTo(packed);
            source.Close();
            packed.Close();
        }
        // The layer is still whole: the user decides whether the rest replaces it.
        if (unreadable > 0 &&
            UI().MessageDlg(PackLeavesOutQuestion(unreadable), MsgKind::Confirmation, mbYes | mbNo) != ModalResult::Yes)
            throw EAbort();
        // A failed replacement is thrown inside the try, so it passes through the same cleanup.
        if (!files::ReplaceFile(temp, target)) throw InFile(EInOutError::Other(5), layerFile);
    } catch (EError& e) {
        // The user knows the layer's name, not the temporary one, so the error is renamed before
        // it travels on.
        e.NameForTemporary(temp, layerFile);
        files::Delete(temp);
        throw;
    } catch (...) {
        // Declining the question or any other exception must not leave the temporary file behind
        // either.
        files::Delete(temp);
        throw;
    }
}

} // namespace tsy
