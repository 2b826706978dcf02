// The two tables the search fills during one decision: bdTT holds position
// nodes with their named candidates, mvTT holds division records of the shot
// space. Both are fixed reservations that are zero at start-up, never move
// and are only emptied between decisions, while no worker runs.
//
// Claiming protocol: a free entry (key 0) is taken by a compare-and-swap of
// its key from 0 to KEY_BEING_INITIALISED; the claimer initialises the entry
// and then publishes the real key with a release store (publishKey). Readers
// load keys with acquire, so an entry is "found" only once it is complete.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "physics/board/think_board.h"
#include "search/div_record.h"
#include "search/move_xy.h"
#include "strategy/killer.h"

namespace Pebblon::Brumo {

// Marks an entry that is claimed but not yet initialised; never matches.
inline constexpr uint64_t KEY_BEING_INITIALISED = ~uint64_t{0};
// The parent word of a node that was not created by refinement.
inline constexpr uintptr_t NO_PARENT = ~uintptr_t{0};

// One position node: the named candidates of a position and their plain
// (undecayed) statistics. Candidate statistics and visitTotal are written
// under `lock` and read without it through std::atomic_ref.
struct RecursiveNode {
    uintptr_t parent;  // coarser node for a refined node, NO_PARENT otherwise
    std::atomic<uint64_t> key;
    KillerChild children[NODE_CANDIDATE_CAPACITY];
    int32_t childCount;
    int32_t hashLevel;  // which of the board's twelve keys built `key`
    int32_t shotsLeft;
    double visitTotal;
    std::atomic<int32_t> lock;

    RecursiveNode* parentNode() const {
        return parent == NO_PARENT ? nullptr : reinterpret_cast<RecursiveNode*>(parent);
    }
};

static_assert(sizeof(RecursiveNode) == 1808);

// Node statistics are written under the node's lock and read without it.
template <class T>
T loadRelaxed(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
void storeRelaxed(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}
static_assert(std::atomic<uint64_t>::is_always_lock_free);

using MoveRecord = RecursiveDivChild<MoveXY, 4>;

// Table geometry.
inline constexpr uint32_t BOARD_BUCKETS = 1048579;  // prime
inline constexpr uint32_t MOVE_BUCKETS = 131072;    // 2^17, bucket = key & mask
inline constexpr uint32_t TABLE_OVERFLOW = 8;       // room for the last probe runs
inline constexpr uint32_t BOARD_ENTRIES = BOARD_BUCKETS + TABLE_OVERFLOW;
inline constexpr uint32_t MOVE_ENTRIES = MOVE_BUCKETS + TABLE_OVERFLOW;
inline constexpr int PROBE_RUN = 5;
// Claims stop at 95 % of all entries: a claim is allowed while the count
// before it is at most the limit.
inline constexpr uint32_t BOARD_CLAIM_LIMIT = 996157;
inline constexpr uint32_t MOVE_CLAIM_LIMIT = 124526;
// bdTT entry e is the node of an empty sheet with shotsLeft e.
inline constexpr uint32_t RESERVED_BOARD_ENTRIES = 16;

template <class Entry, uint32_t Entries, uint32_t ClaimLimit>
struct TranspositionTable {
    Entry entries[Entries];
    std::atomic<uint32_t> usedCount;
    // Indices claimed since the last reset, in claim order: a reset clears
    // only these instead of sweeping the whole reservation. Successful claims
    // never exceed ClaimLimit + 1, so the list cannot overflow.
    std::atomic<uint32_t> claimedCount;
    uint32_t claimed[ClaimLimit + 1];

    Entry& operator[](size_t i) { return entries[i]; }
    const Entry& operator[](size_t i) const { return entries[i]; }
};

using BoardTable = TranspositionTable<RecursiveNode, BOARD_ENTRIES, BOARD_CLAIM_LIMIT>;
using MoveTable = TranspositionTable<MoveRecord, MOVE_ENTRIES, MOVE_CLAIM_LIMIT>;

enum class LookupStatus { None, Found, Claimed };

template <class Entry>
struct Lookup {
    Entry* entry;  // null with None
    LookupStatus status;
};

// The key of a position's node at one of the twelve hash levels: the layout
// seen on that level's grid, told apart by the shots left.
inline uint64_t positionKey(const ThinkBoard& board, int level) {
    return static_cast<uint64_t>(static_cast<int64_t>(board.shotsLeft)) ^ board.hash[level];
}

// Makes a claimed entry visible as found: every write to the entry made
// before this call happens-before a reader's acquire load of the key.
template <class Entry>
inline void publishKey(Entry& entry, uint64_t key) {
    entry.key.store(key, std::memory_order_release);
}

// Both tables, about 1.77 GiB and 16 MiB, reserved zeroed when the player's
// context is made and released with it; pages are only committed once
// touched.
class SearchTables {
public:
    // Reserves both tables, all zero (the empty-sheet nodes come with the
    // first resetBoardTable); null when the memory cannot be reserved.
    static std::unique_ptr<SearchTables> reserve();
    ~SearchTables();
    SearchTables(const SearchTables&) = delete;
    SearchTables& operator=(const SearchTables&) = delete;

    BoardTable& bdTT;
    MoveTable& mvTT;

    // Finds the entry holding `key` or claims a free one in its probe run. A
    // claimed entry holds KEY_BEING_INITIALISED until the caller initialises
    // it and calls publishKey. None when the five probed entries hold other
    // keys or the claim limit is reached.
    Lookup<RecursiveNode> lookupBoard(uint64_t key);
    Lookup<MoveRecord> lookupCell(uint64_t key);

    // Zeroes every record of mvTT; usedCount 0.
    void clearMoveTable();
    // Zeroes every entry of bdTT, then rebuilds the 16 empty-sheet nodes;
    // usedCount 16. Only entries claimed since the last reset can be
    // non-zero, so only those are cleared. A claimed entry is therefore all
    // zero bytes.
    void resetBoardTable();

    uint32_t boardTableUsed() const;
    uint32_t moveTableUsed() const;

private:
    SearchTables(BoardTable& boards, MoveTable& moves) : bdTT(boards), mvTT(moves) {}
};

}  // namespace Pebblon::Brumo
