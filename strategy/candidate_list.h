// The list a candidate generator writes into: codes at the root, records with
// zeroed statistics in a search node. The list never grows past the room its
// caller gave; once full, later candidates are dropped, so the earliest (the
// ones each plan puts first) are kept.
#pragma once

#include <cstdint>

#include "strategy/killer_child.h"
#include "strategy/killer_move.h"

namespace Pebblon {

inline void writeCandidate(KillerMove* slot, int32_t code) { slot->code = code; }

inline void writeCandidate(Brumo::KillerChild* slot, int32_t code) {
    *slot = Brumo::KillerChild{code, 0.0f, 0.0f, 0.0f};
}

// The room each record type is given by its caller.
template <class Rec>
inline constexpr int candidateCapacity = 0;
template <>
inline constexpr int candidateCapacity<KillerMove> = ROOT_CANDIDATE_CAPACITY;
template <>
inline constexpr int candidateCapacity<Brumo::KillerChild> = NODE_CANDIDATE_CAPACITY;

template <class Rec>
class CandidateList {
public:
    CandidateList(Rec* out, int capacity) : out_(out), capacity_(capacity) {}

    void push(KillerMove m) {
        if (size_ < capacity_) writeCandidate(&out_[size_++], m.code);
    }

    int size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    Rec* out_;
    int capacity_;
    int size_ = 0;
};

}  // namespace Pebblon
