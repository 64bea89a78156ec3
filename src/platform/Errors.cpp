/*
 * Builds the text for any exception; the cast gives null outside EError, leaving what() alone.
 */
#include "platform/Errors.h"

namespace tsy {

std::string ErrorMessage(const std::exception& e) {
    std::string text = e.what();
    const auto* own = dynamic_cast<const EError*>(&e);
    if (own && !own->FileName().empty() && text.find(own->FileName()) == std::string::npos)
        text += "\n" + own->FileName();
    return text;
}

} // namespace tsy
