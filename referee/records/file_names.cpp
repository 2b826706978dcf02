#include "referee/records/file_names.h"

namespace Pebblon::Referee {
namespace {

// Well below the 255 bytes of a file name, leaving room for the prefixes
// ("game-NNNN-", "ready-check-") and the extension.
constexpr size_t MAX_NAME_PART_BYTES = 100;

bool harmless(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

}  // namespace

std::string fileNamePart(const std::string& text) {
    std::string part;
    for (char c : text) {
        if (part.size() == MAX_NAME_PART_BYTES) break;
        part += harmless(c) ? c : '_';
    }
    if (part.empty() || part.find_first_not_of('.') == std::string::npos) part = "_" + part;
    return part;
}

}  // namespace Pebblon::Referee
