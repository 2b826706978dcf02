// Just enough JSON for the game records: a writer that builds one line, and
// a reader that turns a line back into values.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Pebblon::Referee {

std::string jsonQuoted(std::string_view text);
std::string jsonNumber(double value);  // shortest text that reads back exactly

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // Member lookup; a shared null value when absent or not an object.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& at(size_t index) const;
    bool isNull() const { return kind == Kind::Null; }
};

// Returns false on malformed input.
bool parseJson(std::string_view text, JsonValue* out);

}  // namespace Pebblon::Referee
