// Everything the player does between process start and the command loop.
#pragma once

#include <cstdint>

namespace Pebblon {

// The low 32 bits of the calendar time in seconds: the generators' seed.
uint32_t clockSeedNow();

// Builds the start-up tables and seeds the generators, in order: evaluation
// tables, Zobrist keys, simulator tables (three threads), predicate tables,
// per-worker random sources from `clockSeconds`.
void buildStartupTables(uint32_t clockSeconds);

// The whole start-up of main: process settings, the "-g" game limit, the
// tables, and a cleared match record (wins, draws, losses).
void startUp(int argc, const char* const argv[], uint32_t clockSeconds);

}  // namespace Pebblon
