/*
 * Turns arbitrary bytes into one short quoted piece of ASCII.
 */
#include "client/json/json_log_text.h"

namespace Pebblon {

std::string quotedForLog(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    // Cutting before escaping makes the limit count input bytes: 40 bytes that all need \xNN give
    // 160 characters between the quotes.
    const std::string_view kept = text.substr(0, LOG_TEXT_CHARS);
    std::string out = "\"";
    for (const char c : kept) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0xf];
        }
    }
    out += '"';
    if (kept.size() < text.size()) out += "...";
    return out;
}

}  // namespace Pebblon
