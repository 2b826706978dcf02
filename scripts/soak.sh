#!/usr/bin/env bash
# Reliability soak: many short games of the player against a built-in
# baseline with a short clock. Reports crashes, time losses, disconnections,
# illegal replies and the slowest reply; fails if the player had any fault.
#
#   scripts/soak.sh [GAMES] [TIME_MS] [extra pebblon-referee options...]
#
# GAMES defaults to 20 (one-end games), TIME_MS to 10000 per side and game.
# OPPONENT (default builtin:greedy) and BUILD_DIR (default build) can be set.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
games="${1:-20}"
time_ms="${2:-10000}"
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
opponent="${OPPONENT:-builtin:greedy}"
out="$root/match-out/soak-$(date -u +%Y%m%d-%H%M%S)"
mkdir -p "$out"

referee="$build/referee/pebblon-referee"
player="$build/pebblon"
for program in "$referee" "$player"; do
    [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done

echo "Soak: $games one-end games of pebblon vs $opponent, $time_ms ms a side; records in $out"
"$referee" --player-a "$player" --name-a pebblon --player-b "$opponent" \
    --games "$games" --ends 1 --time-ms "$time_ms" --out "$out" "$@" | tee "$out/soak.log"

faults=$(grep '^Abnormal endings:' "$out/soak.log" | sed -e 's/^Abnormal endings: pebblon: \([^;]*\);.*/\1/')
echo
echo "pebblon faults: $faults"
grep '^Slowest reply:' "$out/soak.log"
[ "$faults" = "none" ]
