// libFuzzer target: the referee's reader of player replies, fed whatever a
// hostile engine might write. The first byte chooses the reply awaited and
// where the bytes are cut, as if they arrived in two reads.
//
// Rules: a reply called complete holds finite velocities and a spin of 0 or
// 1 (or is a concession); a reply called illegal stays illegal however many
// bytes follow, since the referee stops reading at that point.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "referee/protocol.h"

namespace {

using namespace Pebblon::Referee;

void fault(const char* rule) {
    std::fprintf(stderr, "reply reader fault: %s\n", rule);
    std::abort();
}

void checkComplete(const ScanResult& r, ReplyKind kind) {
    if (r.state != ScanState::Complete && r.state != ScanState::CompleteUnterminated) return;
    if (kind == ReplyKind::ReadyOk && r.conceded) fault("a concession in place of READYOK");
    if (kind == ReplyKind::BestShot && !r.conceded &&
        (!std::isfinite(r.shot.vx) || !std::isfinite(r.shot.vy) || (r.shot.spin != 0 && r.shot.spin != 1)))
        fault("a complete shot that is not a shot");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const ReplyKind kind = data[0] & 1 ? ReplyKind::BestShot : ReplyKind::ReadyOk;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t cut = bytes.empty() ? 0 : (data[0] >> 1) % (bytes.size() + 1);
    const ScanResult first = scanReply(bytes.substr(0, cut), kind);
    const ScanResult whole = scanReply(bytes, kind);
    checkComplete(first, kind);
    checkComplete(whole, kind);
    if (first.state == ScanState::Illegal && whole.state != ScanState::Illegal) fault("an illegal reply became legal");
    if (whole.state == ScanState::Illegal && whole.problem.empty()) fault("an illegal reply without a reason");
    return 0;
}
