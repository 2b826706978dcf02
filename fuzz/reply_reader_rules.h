// What must hold when the referee's reader of player replies meets whatever
// a hostile engine might write. The first byte of an input chooses the reply
// awaited and where the bytes are cut, as if they arrived in two reads.
// Returns the first broken rule as text, or nullptr when all hold.
//
// Rules: a reply called complete holds finite velocities and a spin of 0 or
// 1 (or is a concession); a reply called illegal stays illegal however many
// bytes follow, since the referee stops reading at that point.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "referee/protocol/text/protocol.h"

namespace Pebblon::Fuzzing {

inline const char* completeReplyFault(const Referee::ScanResult& r, Referee::ReplyKind kind) {
    using Referee::ReplyKind;
    using Referee::ScanState;
    if (r.state != ScanState::Complete && r.state != ScanState::CompleteUnterminated) return nullptr;
    if (kind == ReplyKind::ReadyOk && r.conceded) return "a concession in place of READYOK";
    if (kind == ReplyKind::BestShot && !r.conceded &&
        (!std::isfinite(r.shot.vx) || !std::isfinite(r.shot.vy) || (r.shot.spin != 0 && r.shot.spin != 1)))
        return "a complete shot that is not a shot";
    return nullptr;
}

inline const char* replyReaderFault(const uint8_t* data, size_t size) {
    using Referee::ReplyKind;
    using Referee::ScanState;
    if (size == 0) return nullptr;
    const ReplyKind kind = data[0] & 1 ? ReplyKind::BestShot : ReplyKind::ReadyOk;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t cut = bytes.empty() ? 0 : (data[0] >> 1) % (bytes.size() + 1);
    const Referee::ScanResult first = Referee::scanReply(bytes.substr(0, cut), kind);
    const Referee::ScanResult whole = Referee::scanReply(bytes, kind);
    if (const char* fault = completeReplyFault(first, kind)) return fault;
    if (const char* fault = completeReplyFault(whole, kind)) return fault;
    if (first.state == ScanState::Illegal && whole.state != ScanState::Illegal) return "an illegal reply became legal";
    if (whole.state == ScanState::Illegal && whole.problem.empty()) return "an illegal reply without a reason";
    return nullptr;
}

}  // namespace Pebblon::Fuzzing
