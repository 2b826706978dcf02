// What must hold when the player's reader of the servers' event stream
// meets whatever a hostile server sends. The input is the bytes of a
// stream; they go through the reader whole, one byte at a time, and in
// chunks whose sizes the input itself sets. Returns the first broken rule as
// text, or nullptr when all hold.
//
// Rules: the network's chunking changes nothing (the same events, the same
// comments, broken or not alike); no event exceeds the reader's limit; an
// event's name holds no line end, its data no CR (data lines join with LF);
// a broken reader reads nothing more.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "client/http/event_stream.h"

namespace Pebblon::Fuzzing {

struct EventStreamReading {
    std::vector<Http::StreamEvent> events;
    std::size_t comments = 0;
    bool broken = false;
    bool readAfterBreaking = false;  // a feed after the break returned true or gave events
};

// Feeds `bytes` in chunks of `chunkSize(i)` bytes for the i-th chunk (at least 1).
template <typename ChunkSize>
EventStreamReading readInChunks(std::string_view bytes, ChunkSize chunkSize) {
    Http::EventStreamReader reader;
    EventStreamReading reading;
    for (std::size_t at = 0, i = 0; at < bytes.size(); ++i) {
        const std::size_t size = chunkSize(i) < 1 ? 1 : chunkSize(i);
        const bool wasBroken = reader.broken();
        const std::size_t before = reading.events.size();
        const bool ok = reader.feed(bytes.substr(at, size), reading.events);
        if (wasBroken && (ok || reading.events.size() != before)) reading.readAfterBreaking = true;
        at += size;
    }
    reading.comments = reader.comments();
    reading.broken = reader.broken();
    return reading;
}

inline bool sameReading(const EventStreamReading& a, const EventStreamReading& b) {
    if (a.events.size() != b.events.size() || a.comments != b.comments || a.broken != b.broken) return false;
    for (std::size_t i = 0; i < a.events.size(); ++i)
        if (a.events[i].name != b.events[i].name || a.events[i].data != b.events[i].data) return false;
    return true;
}

inline const char* eventStreamFault(std::string_view bytes) {
    const EventStreamReading whole = readInChunks(bytes, [&](std::size_t) { return bytes.size(); });
    const EventStreamReading byByte = readInChunks(bytes, [](std::size_t) { return std::size_t{1}; });
    // Chunk sizes from the input's own bytes: splits land anywhere, CRLF pairs included.
    const EventStreamReading uneven = readInChunks(bytes, [&](std::size_t i) {
        return bytes.empty() ? std::size_t{1} : 1 + static_cast<unsigned char>(bytes[i % bytes.size()]) % 7;
    });
    if (!sameReading(whole, byByte) || !sameReading(whole, uneven)) return "the chunking changed what was read";
    if (whole.readAfterBreaking || byByte.readAfterBreaking || uneven.readAfterBreaking)
        return "a broken reader read on";
    for (const Http::StreamEvent& e : whole.events) {
        if (e.name.size() + e.data.size() > Http::MAX_EVENT_BYTES) return "an event past the limit";
        if (e.name.find_first_of("\r\n") != std::string::npos) return "a line end in an event's name";
        if (e.data.find('\r') != std::string::npos) return "a CR in an event's data";
        if (e.name.empty()) return "an event without a name";
    }
    return nullptr;
}

}  // namespace Pebblon::Fuzzing
