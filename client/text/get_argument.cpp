/*
 * Walks over index words and copies the next one whole or not at all.
 */
#include "client/text/get_argument.h"

#include <cstring>

namespace Pebblon {

bool GetArgument(char* dest, std::size_t capacity, const char* message, int index) {
    if (capacity == 0) return false;
    // Done first, so the failure returns below leave an empty string.
    dest[0] = '\0';
    if (index < 0) return false;

    const char* p = message;
    while (*p == '\r' || *p == ' ' || *p == '\n') ++p;
    for (int n = 0; n < index; ++n) {
        while (*p != '\0' && *p != ' ') ++p;
        while (*p == ' ') ++p;
    }
    if (*p == '\0') return false;

    const char* end = p;
    while (*end != '\0' && *end != ' ') ++end;
    const std::size_t length = static_cast<std::size_t>(end - p);
    // Equality fails too, as the NUL needs a byte: capacity 32 takes 31 characters.
    if (length >= capacity) return false;
    std::memcpy(dest, p, length);
    dest[length] = '\0';
    return true;
}

}  // namespace Pebblon
