#!/usr/bin/env bash
# A short demo match of the player against the referee's built-in greedy
# baseline: one pair of two-end games (sides swapped), 30 s of thinking time
# a side and game. Prints progress and the final table, and writes the game
# records, the players' diagnostics, a picture of every end and a replay page
# to a folder; the last line is the replay page's path.
#
#   scripts/demo_match.sh [OUTDIR] [extra pebblon-referee options...]
#
# BUILD_DIR (default: build) is where `pebblon` and `referee/pebblon-referee` were built.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
out="${1:-$root/match-out/demo-$(date -u +%Y%m%d-%H%M%S)}"
[ $# -gt 0 ] && shift

referee="$build/referee/pebblon-referee"
player="$build/pebblon"
for program in "$referee" "$player"; do
    if [ ! -x "$program" ]; then
        echo "missing $program: build first (cmake -S . -B build && cmake --build build -j2)" >&2
        exit 1
    fi
done

echo "Demo match: pebblon vs builtin:greedy, one pair of two-end games, 30 s a side"
echo "Records, player diagnostics and pictures go to $out"
"$referee" \
    --player-a "$player" --name-a pebblon \
    --player-b builtin:greedy --name-b greedy \
    --pairs 1 --ends 2 --time-ms 30000 \
    --out "$out" --pictures --html "$out/match.html" "$@"
echo
echo "Game records:  $out/games.jsonl  (rebuild the table: $referee summarize $out/games.jsonl)"
echo "Pictures:      $out/pictures/"
echo "Diagnostics:   $out/stderr/"
echo "Replay page (open it in a browser; arrow keys step through the shots):"
echo "$out/match.html"
