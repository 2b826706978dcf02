// Running the candidate generators into guarded buffers for the tests.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <vector>

#include "strategy/killer.h"

namespace Pebblon::TestLists {

// Marks every slot the generator was not meant to touch.
inline constexpr int32_t UNTOUCHED = 0x7EADBEEF;
inline constexpr int GUARD_SLOTS = 16;

// Swaps std::cerr into a string for the lifetime of the object.
class CerrCapture {
public:
    CerrCapture() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(old_); }
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

// The root list, checking that nothing past the returned count (and past
// the caller's 128 slots) was written.
inline std::vector<int32_t> rootCodes(const Brumo::ThinkBoard& board, std::string* log = nullptr) {
    std::vector<KillerMove> buffer(ROOT_CANDIDATE_CAPACITY + GUARD_SLOTS, KillerMove{UNTOUCHED});
    int n;
    {
        CerrCapture capture;
        n = pushKillerRoot(buffer.data(), board);
        if (log) *log = capture.text();
    }
    EXPECT_GE(n, 0);
    EXPECT_LE(n, ROOT_CANDIDATE_CAPACITY);
    for (int i = n; i < int(buffer.size()); ++i) EXPECT_EQ(buffer[i].code, UNTOUCHED) << "slot " << i;
    std::vector<int32_t> codes;
    for (int i = 0; i < n; ++i) codes.push_back(buffer[i].code);
    return codes;
}

// The node list, with the same checks, and zero statistics on every record.
inline std::vector<int32_t> nodeCodes(const Brumo::ThinkBoard& board) {
    std::vector<Brumo::KillerChild> buffer(NODE_CANDIDATE_CAPACITY + GUARD_SLOTS,
                                           Brumo::KillerChild{UNTOUCHED, 7.0f, 7.0f, 7.0f});
    const int n = pushKiller(buffer.data(), board);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, NODE_CANDIDATE_CAPACITY);
    std::vector<int32_t> codes;
    for (int i = 0; i < n; ++i) {
        codes.push_back(buffer[i].code);
        EXPECT_EQ(buffer[i].visits, 0.0f);
        EXPECT_EQ(buffer[i].valueSum, 0.0f);
        EXPECT_EQ(buffer[i].squareSum, 0.0f);
    }
    for (int i = n; i < int(buffer.size()); ++i) EXPECT_EQ(buffer[i].code, UNTOUCHED) << "slot " << i;
    return codes;
}

inline std::vector<int> kindsOf(const std::vector<int32_t>& codes) {
    std::vector<int> kinds;
    for (int32_t c : codes) kinds.push_back(KillerMove{c}.kind());
    return kinds;
}

inline int32_t code(int kind, int slot = 0, int target = 0, int offsetTenths = 0) {
    return KillerMove::make(kind, slot, target, offsetTenths).code;
}

}  // namespace Pebblon::TestLists
