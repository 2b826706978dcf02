#!/usr/bin/env bash
# Reliability soak: many short games of the player against a built-in
# baseline (or itself) with a short clock. Reports crashes, time losses,
# disconnections, illegal replies, every reply's time against the thinking
# budget the player gave itself, and the player's peak memory per game;
# fails if the player had any fault or replied later than its budget + 100 ms.
#
#   scripts/soak.sh [--load] [GAMES] [TIME_MS] [extra pebblon-referee options...]
#
# GAMES defaults to 20 (one-end games; ENDS changes that), TIME_MS to 10000
# per side and game. OPPONENT (default builtin:greedy; "self" for a second
# pebblon) and BUILD_DIR (default build) can be set. --load keeps one core
# busy with a CPU-bound process for the whole run (stopped afterwards).
# Extra ends under a server's convention, with no lateness forgiven:
#   ENDS=1 scripts/soak.sh --load 60 8000 --margin-ms 0 --always-extra-ends \
#       --extra-end-numends keep
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
load=0
if [ "${1:-}" = "--load" ]; then
    load=1
    shift
fi
games="${1:-20}"
time_ms="${2:-10000}"
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
ends="${ENDS:-1}"
opponent="${OPPONENT:-builtin:greedy}"
out="$root/match-out/soak-$(date -u +%Y%m%d-%H%M%S)"
mkdir -p "$out"

referee="$build/referee/pebblon-referee"
player="$build/pebblon"
for program in "$referee" "$player"; do
    [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done
# Peak resident memory of every game, written to the player's standard error.
if [ -x /usr/bin/time ]; then
    player="/usr/bin/time -f 'peak_rss_kb %M' $player"
fi
name_b=""
if [ "$opponent" = self ]; then
    opponent="$player"
    name_b="pebblon-2"
fi

busy_pid=""
stop_load() { [ -n "$busy_pid" ] && kill "$busy_pid" 2>/dev/null; busy_pid=""; }
trap stop_load EXIT
if [ "$load" = 1 ]; then
    # Bounded even if this script is killed: twice the longest the games can take.
    bound_s=$(( games * (2 * ends * time_ms / 1000 + 30) * 2 ))
    timeout "$bound_s" sh -c 'while :; do :; done' &
    busy_pid=$!
fi

echo "Soak: $games $ends-end games of pebblon vs ${name_b:-$opponent}, $time_ms ms a side$([ "$load" = 1 ] && echo ", one core kept busy"); records in $out"
"$referee" --player-a "$player" --name-a pebblon --player-b "$opponent" ${name_b:+--name-b "$name_b"} \
    --games "$games" --ends "$ends" --time-ms "$time_ms" --out "$out" "$@" | tee "$out/soak.log"
stop_load

faults=$(grep '^Abnormal endings:' "$out/soak.log" | sed -e 's/^Abnormal endings: pebblon: \([^;]*\);.*/\1/')
echo
echo "pebblon faults: $faults"
grep '^Slowest reply:' "$out/soak.log"
echo
status=0
python3 "$root/scripts/soak_report.py" "$out" | tee "$out/report.txt" || status=1
[ "$faults" = "none" ] && [ "$status" = 0 ]
