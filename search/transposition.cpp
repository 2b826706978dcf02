#include "search/transposition.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <thread>
#include <type_traits>

#include <sys/mman.h>

#include "search/spin_lock.h"

namespace Pebblon::Brumo {

// One anonymous mapping per table, made with the context and never moved: the
// kernel hands out zeroed pages and commits only those a search touches. Not
// static arrays: the compiler would construct a million nodes at start-up
// (too many to evaluate as a constant), writing every page, and a leak check
// at exit scans every page of a global. Zero bytes are the initial value of
// every field, atomics included.
//
// Shared, not private: a lookup reads an entry's key before it claims the
// entry, and in a private mapping that first read maps the kernel's shared
// zero page, so the claim's write replaces a live translation and the kernel
// interrupts every other core running a worker to flush it from its TLB,
// once per newly written page (docs/measurements.md has the counts). A
// shared mapping gets a writable zeroed page at the first touch, read or
// write, so nothing has to be flushed.
namespace {

template <class Table>
Table* reserveZeroed() {
    void* p = mmap(nullptr, sizeof(Table), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<Table*>(p);
}

template <class Table>
void release(Table* table) {
    if (table != nullptr) munmap(table, sizeof(Table));
}

// Waits for a claimer to publish the real key of an entry it is initialising.
// Initialisation is a few microseconds of work, but eight workers share two
// cores, so the claimer may be descheduled: pause, then yield. An entry's
// initialisation outlasts one statistics update, so the wait pauses longer
// than a spin lock's before it yields.
constexpr int KEY_WAIT_PAUSES_BEFORE_YIELD = 2 * SPIN_LOCK_PAUSES_BEFORE_YIELD;

uint64_t loadPublishedKey(const std::atomic<uint64_t>& key) {
    uint64_t k = key.load(std::memory_order_acquire);
    if (k == KEY_BEING_INITIALISED) countSearchEvent(SearchEvent::KeyWait);
    for (int spins = 0; k == KEY_BEING_INITIALISED; ++spins) {
        if (spins < KEY_WAIT_PAUSES_BEFORE_YIELD) cpuRelax();
        else std::this_thread::yield();
        k = key.load(std::memory_order_acquire);
    }
    return k;
}

template <class Table>
auto lookupOrClaim(Table& table, uint64_t key, uint32_t bucket, uint32_t firstUsable, uint32_t claimLimit)
    -> Lookup<std::remove_reference_t<decltype(table.entries[0])>> {
    // The reserved empty-sheet nodes hold small keys (entry 0 even holds key
    // 0, which reads as free) and are addressed directly: a probe run that
    // would cover them starts after them instead.
    const uint32_t first = bucket < firstUsable ? firstUsable : bucket;
    for (uint32_t i = first; i < first + PROBE_RUN; ++i) {
        auto& entry = table.entries[i];
        uint64_t k = loadPublishedKey(entry.key);
        if (k == 0) {
            // Reserve a place under the limit first, so the count never
            // exceeds it even while several workers claim at once.
            noteSharedWrite(&table.usedCount);
            if (table.usedCount.fetch_add(1, std::memory_order_relaxed) > claimLimit) {
                table.usedCount.fetch_sub(1, std::memory_order_relaxed);
                return {nullptr, LookupStatus::None};
            }
            uint64_t expected = 0;
            if (entry.key.compare_exchange_strong(expected, KEY_BEING_INITIALISED, std::memory_order_acq_rel,
                                                  std::memory_order_acquire)) {
                countSearchEvent(SearchEvent::Claim);
                const uint32_t n = table.claimedCount.fetch_add(1, std::memory_order_relaxed);
                table.claimed[n] = i;
                return {&entry, LookupStatus::Claimed};
            }
            // Lost the race: the entry belongs to the winner's key.
            countSearchEvent(SearchEvent::ClaimLost);
            table.usedCount.fetch_sub(1, std::memory_order_relaxed);
            k = loadPublishedKey(entry.key);
        }
        if (k == key && k != KEY_BEING_INITIALISED) return {&entry, LookupStatus::Found};
    }
    return {nullptr, LookupStatus::None};
}

template <class Entry>
void zeroEntry(Entry& entry) {
    std::memset(static_cast<void*>(&entry), 0, sizeof entry);
}

// A node is written only after its claim, and only in its header, in the
// candidates pushKiller filled and in the fields after the candidate array:
// clearing those parts restores all zero bytes while touching a few cache
// lines instead of 1808 bytes.
void clearUsedParts(RecursiveNode& node) {
    const size_t candidates = static_cast<size_t>(std::clamp(node.childCount, 0, NODE_CANDIDATE_CAPACITY));
    auto* bytes = reinterpret_cast<unsigned char*>(&node);
    std::memset(bytes, 0, offsetof(RecursiveNode, children) + candidates * sizeof(KillerChild));
    std::memset(bytes + offsetof(RecursiveNode, childCount), 0,
                sizeof(RecursiveNode) - offsetof(RecursiveNode, childCount));
}

void clearUsedParts(MoveRecord& record) { zeroEntry(record); }

template <class Table>
void clearClaimed(Table& table) {
    const uint32_t n = table.claimedCount.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < n; ++i) clearUsedParts(table.entries[table.claimed[i]]);
    table.claimedCount.store(0, std::memory_order_relaxed);
}

void buildReservedNodes(BoardTable& bdTT) {
    for (uint32_t e = 0; e < RESERVED_BOARD_ENTRIES; ++e) {
        RecursiveNode& node = bdTT.entries[e];
        zeroEntry(node);
        const bool colourZeroThrows = (e & 1) != 0;
        node.parent = NO_PARENT;
        node.key.store(e, std::memory_order_relaxed);
        node.childCount = 2;
        // Colour 0 opens with a short draw or a centre guard; the hammer side
        // draws to the side or guards the side.
        node.children[0].code = colourZeroThrows ? Kind::SHORT_TEE_SHOT_R : Kind::RIGHT_SIDE_SHOT_R;
        node.children[1].code = colourZeroThrows ? Kind::GUARD_CENTER : Kind::GUARD_RIGHT;
        node.hashLevel = 0;
        node.shotsLeft = static_cast<int32_t>(e);
    }
    bdTT.usedCount.store(RESERVED_BOARD_ENTRIES, std::memory_order_relaxed);
}

}  // namespace

std::unique_ptr<SearchTables> SearchTables::reserve() {
    BoardTable* boards = reserveZeroed<BoardTable>();
    MoveTable* moves = reserveZeroed<MoveTable>();
    if (boards == nullptr || moves == nullptr) {
        release(boards);
        release(moves);
        return nullptr;
    }
    return std::unique_ptr<SearchTables>(new SearchTables(*boards, *moves));
}

SearchTables::~SearchTables() {
    release(&bdTT);
    release(&mvTT);
}

Lookup<RecursiveNode> SearchTables::lookupBoard(uint64_t key) {
    const uint32_t bucket = static_cast<uint32_t>(key) % BOARD_BUCKETS;
    return lookupOrClaim(bdTT, key, bucket, RESERVED_BOARD_ENTRIES, BOARD_CLAIM_LIMIT);
}

Lookup<MoveRecord> SearchTables::lookupCell(uint64_t key) {
    const uint32_t bucket = static_cast<uint32_t>(key & (MOVE_BUCKETS - 1));
    return lookupOrClaim(mvTT, key, bucket, 0, MOVE_CLAIM_LIMIT);
}

void SearchTables::clearMoveTable() {
    clearClaimed(mvTT);
    mvTT.usedCount.store(0, std::memory_order_relaxed);
}

void SearchTables::resetBoardTable() {
    clearClaimed(bdTT);
    buildReservedNodes(bdTT);
}

uint32_t SearchTables::boardTableUsed() const { return bdTT.usedCount.load(std::memory_order_relaxed); }
uint32_t SearchTables::moveTableUsed() const { return mvTT.usedCount.load(std::memory_order_relaxed); }

}  // namespace Pebblon::Brumo
