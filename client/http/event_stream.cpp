/*
 * Splits incoming bytes into lines and gathers their fields until an empty line completes an
 * event. Partial lines and events stay in the members between calls, so a chunk may end anywhere.
 */
#include "client/http/event_stream.h"

namespace Pebblon::Http {

bool EventStreamReader::feed(std::string_view bytes, std::vector<StreamEvent>& out) {
    for (const char c : bytes) {
        if (broken_) return false;
        // The flag outlives the call, so a CR and LF arriving in separate chunks still end one
        // line, not two.
        if (c == '\n' && lastWasCr_) {  // the LF of a CRLF: the line was taken at the CR
            lastWasCr_ = false;
            continue;
        }
        lastWasCr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            takeLine(line_, out);
            line_.clear();
            continue;
        }
        line_.push_back(c);
        // Counting the unfinished line also bounds a stream that never sends a line end.
        if (line_.size() + name_.size() + data_.size() > MAX_EVENT_BYTES) broken_ = true;
    }
    return !broken_;
}

void EventStreamReader::takeLine(std::string_view line, std::vector<StreamEvent>& out) {
    if (line.empty()) {
        if (hasData_) out.push_back({name_.empty() ? "message" : name_, data_});
        // Cleared even when no event went out, so a name without data cannot label the next event.
        name_.clear();
        data_.clear();
        hasData_ = false;
        return;
    }
    if (line.front() == ':') {
        ++comments_;
        return;
    }
    const std::size_t colon = line.find(':');
    const std::string_view field = line.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (field == "event") {
        name_ = value;
    } else if (field == "data") {
        if (hasData_) data_.push_back('\n');
        data_.append(value);
        hasData_ = true;
    }
    // "id", "retry" and unknown fields carry nothing this client uses.
}

}  // namespace Pebblon::Http
