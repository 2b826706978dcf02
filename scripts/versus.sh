#!/usr/bin/env bash
# Playing strength of a new build against an old one: NEW plays OLD through
# the match runner in pairs of games with the same seed and the sides
# swapped, the same clock for both. Prints the runner's final table: games,
# score, Elo difference of NEW with its 95% interval, LOS, the pentanomial
# counts of the pairs and each side's abnormal endings.
#
#   scripts/versus.sh OLD_PLAYER NEW_PLAYER [GAMES] [TIME_MS] [ENDS] [extra pebblon-referee options...]
#
# OLD_PLAYER and NEW_PLAYER are player programs (e.g. a saved build of main
# and build/pebblon). GAMES defaults to 100 (rounded up to whole pairs),
# TIME_MS to 6000 ms per side and game, ENDS to 1.
#
# Why one-end games with 6 s a side: a one-end game is 16 shots; with 6 s
# the player's clock policy (clock less 2 s and 0.4 s a shot to come, shared
# over the shots left) gives it about 0.1 s for its first shot, rising to
# about 1.1 s for its last, some 3.6 s of thinking a side. With each
# player's start-up a game took 8.5 s of wall time on an idle 2-core
# machine (more under load), so 100 games fit in 15 to 30 minutes. Both
# sides run the same search with fewer playouts a shot than in a long game.
# A one-end game is always a last end, so it weighs the last-end plans; to
# check the plans of a whole game, raise ENDS and TIME_MS together (e.g. 2
# ends and 12000 ms).
#
# SEED (default 1) fixes the noise and the pairing, so a run can be repeated;
# BUILD_DIR (default build) is where referee/pebblon-referee was built;
# OUT (default match-out/versus-<time>) receives the records and stderr.
# On a shared machine run it under the machine's lock for CPU-heavy jobs:
#   flock LOCKFILE scripts/versus.sh OLD NEW 100 6000
set -euo pipefail

if [ $# -lt 2 ]; then
    sed -n '2,12p' "${BASH_SOURCE[0]}" | sed -e 's/^# \{0,1\}//' >&2
    exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
old="$1"
new="$2"
games="${3:-100}"
time_ms="${4:-6000}"
ends="${5:-1}"
shift $(( $# < 5 ? $# : 5 ))
seed="${SEED:-1}"
out="${OUT:-$root/match-out/versus-$(date -u +%Y%m%d-%H%M%S)}"

referee="$build/referee/pebblon-referee"
[ -x "$referee" ] || { echo "missing $referee: build first" >&2; exit 1; }
for program in "$old" "$new"; do
    [ -x "$program" ] || { echo "not an executable player: $program" >&2; exit 1; }
done
pairs=$(( (games + 1) / 2 ))
mkdir -p "$out"

echo "Versus: new $new vs old $old, $pairs pairs of $ends-end games, $time_ms ms a side, seed $seed; records in $out"
"$referee" --player-a "$new" --name-a new --player-b "$old" --name-b old \
    --pairs "$pairs" --ends "$ends" --time-ms "$time_ms" --seed "$seed" \
    --out "$out" "$@" | tee "$out/versus.log"
echo
echo "Rebuild the table from the records: $referee summarize $out/games.jsonl"
