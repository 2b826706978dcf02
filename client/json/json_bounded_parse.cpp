#include "client/json/json_bounded_parse.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Pebblon {

namespace {

// Every member name the client reads, in any message.
constexpr std::array<std::string_view, 35> READ_FIELDS = {
    "cmd",
    "end",
    "extra_end_thinking_time",
    "five_rock_rule",
    "game",
    "game_result",
    "hammer",
    "major",
    "max_end",
    "max_speed",
    "minor",
    "next_team",
    "players",
    "position",
    "reason",
    "rule",
    "scores",
    "seconds_per_frame",
    "setting",
    "shot",
    "simulator",
    "state",
    "stddev_angle",
    "stddev_speed",
    "stones",
    "team",
    "team0",
    "team1",
    "thinking_time",
    "thinking_time_remaining",
    "type",
    "version",
    "winner",
    "x",
    "y",
};

bool isReadField(const Json& name) {
    if (!name.is_string()) return false;
    const std::string& text = name.get_ref<const std::string&>();
    return std::find(READ_FIELDS.begin(), READ_FIELDS.end(), text) != READ_FIELDS.end();
}

// The parser's callback: it decides what is built and stops the parse (by
// throwing) when a bound is passed. The parser reports `depth` as the number
// of containers around the event (a container's own start and end at the
// depth of its parent's members), and it reports the start of every
// container, skipped or not, so the flags below are kept per level.
class Filter {
public:
    bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
        using Event = Json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start: {
                if (depth >= MAX_MESSAGE_DEPTH)
                    throw ProtocolError("the server sent a message nested deeper than " +
                                        std::to_string(MAX_MESSAGE_DEPTH) + " levels");
                const bool kept = memberKept(depth);
                kept_[depth] = kept;
                isArray_[depth] = event == Event::array_start;
                return kept && count();
            }
            case Event::key: keyKept_[depth] = isReadField(parsed); return keyKept_[depth];
            case Event::value: return memberKept(depth) && count();
            case Event::object_end:
            case Event::array_end: return true;
        }
        return false;
    }

private:
    // Whether a member at `depth` (0 the line's own value) is built.
    bool memberKept(int depth) const {
        if (depth == 0) return true;
        const int parent = depth - 1;
        return kept_[parent] && (isArray_[parent] || keyKept_[depth]);
    }

    bool count() {
        if (++keptValues_ > MAX_KEPT_VALUES)
            throw ProtocolError("the server sent a message with more than " + std::to_string(MAX_KEPT_VALUES) +
                                " values in the fields this player reads");
        return true;
    }

    std::array<bool, MAX_MESSAGE_DEPTH> kept_{};
    std::array<bool, MAX_MESSAGE_DEPTH> isArray_{};
    std::array<bool, MAX_MESSAGE_DEPTH + 1> keyKept_{};
    std::size_t keptValues_ = 0;
};

}  // namespace

Json parseMessage(const std::string& line) {
    Filter filter;
    Json message = Json::parse(
        line, [&filter](int depth, Json::parse_event_t event, Json& parsed) { return filter(depth, event, parsed); },
        false);
    if (message.is_discarded()) throw ProtocolError("the server sent a line that is not JSON");
    if (!message.is_object()) throw ProtocolError("the server sent a JSON line that is not an object");
    return message;
}

}  // namespace Pebblon
