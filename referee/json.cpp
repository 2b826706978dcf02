/*
 * Reads JSON text into a tree of values and writes strings and numbers back as JSON. The reader
 * moves a single position forward through the text, one recursive call per nested value, and the
 * first false from a call fails the whole parse. Lookups in the finished tree give a shared null
 * value for what is absent, so they can be chained without a check at each step.
 */
#include "referee/json.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Pebblon::Referee {
namespace {

// One static value serves all failed lookups, so the reference returned stays valid.
const JsonValue& nullValue() {
    static const JsonValue value;
    return value;
}

// Code 0xE9 becomes the two bytes C3 A9, and 0x20AC the three bytes E2 82 AC. Three bytes reach up
// to 0xFFFF, the largest code that four hex digits can give.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    // Only space may follow the value; `{} x` is refused.
    bool document(JsonValue* out) {
        if (!value(out, 0)) return false;
        skipSpace();
        return i_ == s_.size();
    }

private:
    // Bounds the recursion, so deeply nested input fails instead of exhausting the stack. The
    // outermost value has depth 0.
    static constexpr int MAX_DEPTH = 64;

    void skipSpace() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }

    // Moves the position only on a match, so the caller can try one word after another from the
    // same place.
    bool literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }

    // Appends to `out`, which callers pass in empty. Text that ends before the closing quote
    // returns false, with the part read so far left in `out`.
    bool string(std::string* out) {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        ++i_;
        while (i_ < s_.size()) {
            const char c = s_[i_++];
            if (c == '"') return true;
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (i_ >= s_.size()) return false;
            const char e = s_[i_++];
            switch (e) {
                case '"': *out += '"'; break;
                case '\\': *out += '\\'; break;
                case '/': *out += '/'; break;
                case 'b': *out += '\b'; break;
                case 'f': *out += '\f'; break;
                case 'n': *out += '\n'; break;
                case 'r': *out += '\r'; break;
                case 't': *out += '\t'; break;
                case 'u': {
                    if (i_ + 4 > s_.size()) return false;
                    const std::string hex(s_.substr(i_, 4));
                    char* end = nullptr;
                    const unsigned long code = std::strtoul(hex.c_str(), &end, 16);
                    if (end != hex.c_str() + 4) return false;
                    appendUtf8(*out, static_cast<unsigned>(code));
                    i_ += 4;
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    bool value(JsonValue* out, int depth) {
        if (depth > MAX_DEPTH) return false;
        skipSpace();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') {
            out->kind = JsonValue::Kind::Object;
            ++i_;
            skipSpace();
            // The empty object is settled here because the loop below demands a key. For the same
            // reason a comma before the closing brace is refused.
            if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
            for (;;) {
                skipSpace();
                std::string key;
                if (!string(&key)) return false;
                skipSpace();
                if (i_ >= s_.size() || s_[i_++] != ':') return false;
                if (!value(&out->members[key], depth + 1)) return false;
                skipSpace();
                if (i_ >= s_.size()) return false;
                if (s_[i_] == ',') { ++i_; continue; }
                if (s_[i_] == '}') return ++i_, true;
                return false;
            }
        }
        if (c == '[') {
            out->kind = JsonValue::Kind::Array;
            ++i_;
            skipSpace();
            if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
            for (;;) {
                out->items.emplace_back();
                if (!value(&out->items.back(), depth + 1)) return false;
                skipSpace();
                if (i_ >= s_.size()) return false;
                if (s_[i_] == ',') { ++i_; continue; }
                if (s_[i_] == ']') return ++i_, true;
                return false;
            }
        }
        if (c == '"') {
            out->kind = JsonValue::Kind::String;
            return string(&out->text);
        }
        if (literal("true")) { out->kind = JsonValue::Kind::Bool; out->boolean = true; return true; }
        if (literal("false")) { out->kind = JsonValue::Kind::Bool; return true; }
        if (literal("null")) { out->kind = JsonValue::Kind::Null; return true; }
        // `strtod` needs a terminated string, which a string_view does not promise, hence the
        // copy. For `12.5,` it stops at the comma and the position moves by 4.
        const std::string rest(s_.substr(i_, 64));
        char* end = nullptr;
        out->number = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str()) return false;
        out->kind = JsonValue::Kind::Number;
        i_ += static_cast<size_t>(end - rest.c_str());
        return true;
    }

    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

std::string jsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and spoil the
        // range tests below.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20 || u == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else if (u >= 0x80) {
            // Player output is raw bytes; keep every byte representable as text.
            char buffer[8];
            // Escapes go byte by byte, so the two bytes C3 A9 are written as two escapes, 00c3 and
            // 00a9. Each takes six characters and a terminator, which fits the buffer.
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Tries more digits until the text reads back as the same double: 0.1 is done at 6 digits,
// 0.1234567 needs 7, and 17 are enough for a finite double. JSON has no form for infinity or NaN,
// so these become null.
std::string jsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
}

// Uses `find`, so asking for an absent key does not insert it.
const JsonValue& JsonValue::operator[](const std::string& key) const {
    if (kind != Kind::Object) return nullValue();
    const auto it = members.find(key);
    return it == members.end() ? nullValue() : it->second;
}

const JsonValue& JsonValue::at(size_t index) const {
    if (kind != Kind::Array || index >= items.size()) return nullValue();
    return items[index];
}

// Clears `out` first, since the reader only fills in what it finds. After a false return `out` may
// hold part of the tree and should not be used.
bool parseJson(std::string_view text, JsonValue* out) {
    *out = JsonValue{};
    return Reader(text).document(out);
}

}  // namespace Pebblon::Referee
