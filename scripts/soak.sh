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
# pebblon), PLAYER (the player under test, default BUILD_DIR/pebblon; a
# built-in such as builtin:draw tries the script itself) and BUILD_DIR
# (default build) can be set. --load keeps one core
# busy with a CPU-bound process for the whole run (stopped afterwards).
# Extra ends under a server's convention, with no lateness forgiven:
#   ENDS=1 scripts/soak.sh --load 60 8000 --margin-ms 0 --always-extra-ends \
#       --extra-end-numends keep
#
# PROTOCOL=json plays the newer servers' game instead: the runner gets
# --protocol json --physics PHYSICS --rules RULES (default fcv1, five-rock)
# and starts the player as `pebblon connect` (the runner appends
# 127.0.0.1 PORT); TIME_MS is then the budget for all regular ends, each
# extra end has the runner's own (21.9 s unless --extra-end-time-ms) and
# no lateness is forgiven unless --margin-ms. MODEL=classic starts the player
# as `pebblon connect --model classic`, OPPONENT_MODEL the same for
# OPPONENT=self. Every game through the extra end at the servers' clock:
#   PROTOCOL=json ENDS=1 scripts/soak.sh --load 50 21900 --always-extra-ends --extra-ends 1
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
protocol="${PROTOCOL:-text}"
out="$root/match-out/soak-$(date -u +%Y%m%d-%H%M%S)"

referee="$build/referee/pebblon-referee"
# PLAYER replaces the player under test (a built-in, to try the script itself).
program="${PLAYER:-$build/pebblon}"
for p in "$referee" "$program"; do
    case "$p" in builtin:*) continue ;; esac
    [ -x "$p" ] || { echo "missing $p: build first" >&2; exit 1; }
done
game=()
case "$protocol" in
    text) [ -z "${MODEL:-}${OPPONENT_MODEL:-}" ] || { echo "MODEL and OPPONENT_MODEL need PROTOCOL=json" >&2; exit 2; } ;;
    json) game=(--protocol json --physics "${PHYSICS:-fcv1}" --rules "${RULES:-five-rock}") ;;
    *) echo "PROTOCOL is text or json, not $protocol" >&2; exit 2 ;;
esac
# The player's command line with the model it is told to use, its peak
# resident memory of every game written to its standard error.
player_command() {
    case "$program" in builtin:*) echo "$program"; return ;; esac
    local command="$program"
    [ "$protocol" = json ] && command="$command connect${1:+ --model $1}"
    [ -x /usr/bin/time ] && command="/usr/bin/time -f 'peak_rss_kb %M' $command"
    echo "$command"
}
player="$(player_command "${MODEL:-}")"
second="$(player_command "${OPPONENT_MODEL:-}")"
name_b=""
if [ "$opponent" = self ]; then
    opponent="$second"
    name_b="pebblon-2"
fi
mkdir -p "$out"

busy_pid=""
stop_load() { [ -n "$busy_pid" ] && kill "$busy_pid" 2>/dev/null; busy_pid=""; }
trap stop_load EXIT
if [ "$load" = 1 ]; then
    # Bounded even if this script is killed: twice the longest the games can take.
    bound_s=$(( games * (2 * ends * time_ms / 1000 + 30) * 2 ))
    timeout "$bound_s" sh -c 'while :; do :; done' &
    busy_pid=$!
fi

echo "Soak: $games $ends-end games of pebblon vs ${name_b:-$opponent}, $time_ms ms a side${game:+ (${game[*]})}$([ "$load" = 1 ] && echo ", one core kept busy"); records in $out"
"$referee" --player-a "$player" --name-a pebblon --player-b "$opponent" ${name_b:+--name-b "$name_b"} \
    --games "$games" --ends "$ends" --time-ms "$time_ms" --out "$out" "${game[@]}" "$@" | tee "$out/soak.log"
stop_load

faults=$(grep '^Abnormal endings:' "$out/soak.log" | sed -e 's/^Abnormal endings: pebblon: \([^;]*\);.*/\1/')
echo
echo "pebblon faults: $faults"
grep '^Slowest reply:' "$out/soak.log"
echo
status=0
python3 "$root/scripts/soak_report.py" "$out" | tee "$out/report.txt" || status=1
[ "$faults" = "none" ] && [ "$status" = 0 ]
