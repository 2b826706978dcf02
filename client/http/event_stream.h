// The framing of a server-sent event stream, read incrementally: bytes come
// in as the network delivers them, whole events come out. Lines end in LF,
// CRLF or CR; a line starting with ':' is a comment (the servers' pings);
// `event:` names the event, `data:` lines are joined with LF; `id:` and
// `retry:` are read and ignored; an empty line dispatches the event. An
// event with no data is dropped, as the framing prescribes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Pebblon::Http {

struct StreamEvent {
    std::string name;  // "message" when the event named none
    std::string data;
};

// One event may hold at most this much (name and data together): a longer
// one is a broken stream, not a state to parse.
inline constexpr std::size_t MAX_EVENT_BYTES = 8u << 20;  // bytes

class EventStreamReader {
public:
    // Reads `bytes` and appends every event they complete to `out`. Returns
    // false once the stream is broken (an event or a line past the limit);
    // nothing more is read after that.
    bool feed(std::string_view bytes, std::vector<StreamEvent>& out);

    // Comments seen so far (pings included): a sign of life on a stream
    // that carries no event.
    std::size_t comments() const { return comments_; }
    bool broken() const { return broken_; }

private:
    void takeLine(std::string_view line, std::vector<StreamEvent>& out);

    std::string line_;
    bool lastWasCr_ = false;
    std::string name_;
    std::string data_;
    bool hasData_ = false;
    std::size_t comments_ = 0;
    bool broken_ = false;
};

}  // namespace Pebblon::Http
