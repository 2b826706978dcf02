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
# TIME_MS to 12000 ms per side and game, ENDS to 2.
#
# Why two-end games with 12 s a side: the side with the hammer wins most
# one-end games (84% in earlier rounds), so one-end games tell builds apart
# poorly; with two ends the first-end hammer alternates within each pair (the
# sides are swapped) and the second end is played from what the first left.
# 12 s a side gives twice the shots twice the clock of the earlier 6 s
# one-end games. Raise ENDS and TIME_MS together to weigh whole-game plans.
#
# SPRT="E0 E1" (bounds in normalised Elo, e.g. "0 10") runs a sequential
# probability ratio test at alpha = beta = 0.05 (SPRT_ALPHA, SPRT_BETA): the
# match stops once H0 (E0) or H1 (E1) is accepted, and GAMES is then a cap.
#
# PROTOCOL=json plays the newer servers' game: the runner gets --protocol
# json --physics PHYSICS --rules RULES (default fcv1, five-rock) and starts
# each player as `PLAYER connect` (it appends 127.0.0.1 PORT); TIME_MS is
# then each side's budget for all regular ends (each extra end has the
# runner's 21.9 s unless --extra-end-time-ms). OLD_MODEL or NEW_MODEL (e.g.
# classic) adds `--model MODEL` to that side's command, so that one binary
# can play its fcv1 model against its classic one:
#   PROTOCOL=json OLD_MODEL=classic scripts/versus.sh build/pebblon build/pebblon 100 8000 2
# A built-in (builtin:greedy) may stand for either player.
#
# SEED (default 1) fixes the noise and the pairing, so a run can be repeated;
# BUILD_DIR (default build) is where referee/pebblon-referee was built;
# OUT (default match-out/versus-<time>) receives the records and stderr.
# On a shared machine, run one such match at a time (e.g. under flock).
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
time_ms="${4:-12000}"
ends="${5:-2}"
shift $(( $# < 5 ? $# : 5 ))
seed="${SEED:-1}"
out="${OUT:-$root/match-out/versus-$(date -u +%Y%m%d-%H%M%S)}"

referee="$build/referee/pebblon-referee"
[ -x "$referee" ] || { echo "missing $referee: build first" >&2; exit 1; }
for program in "$old" "$new"; do
    case "$program" in builtin:*) continue ;; esac
    [ -x "$program" ] || { echo "not an executable player: $program" >&2; exit 1; }
done
protocol="${PROTOCOL:-text}"
game=()
case "$protocol" in
    text) [ -z "${OLD_MODEL:-}${NEW_MODEL:-}" ] || { echo "OLD_MODEL and NEW_MODEL need PROTOCOL=json" >&2; exit 2; } ;;
    json) game=(--protocol json --physics "${PHYSICS:-fcv1}" --rules "${RULES:-five-rock}") ;;
    *) echo "PROTOCOL is text or json, not $protocol" >&2; exit 2 ;;
esac
# A player's command line in the protocol played, with the model it is told to use.
player_command() {
    case "$1" in builtin:*) echo "$1"; return ;; esac
    if [ "$protocol" = json ]; then echo "$1 connect${2:+ --model $2}"; else echo "$1"; fi
}
old_command="$(player_command "$old" "${OLD_MODEL:-}")"
new_command="$(player_command "$new" "${NEW_MODEL:-}")"
pairs=$(( (games + 1) / 2 ))
sprt=()
if [ -n "${SPRT:-}" ]; then
    read -r -a bounds <<<"$SPRT"
    [ ${#bounds[@]} -eq 2 ] || { echo "SPRT takes two bounds in normalised Elo, e.g. SPRT=\"0 10\"" >&2; exit 2; }
    sprt=(--sprt "${bounds[0]}" "${bounds[1]}" "${SPRT_ALPHA:-0.05}" "${SPRT_BETA:-0.05}")
fi
mkdir -p "$out"

echo "Versus: new $new_command vs old $old_command, $pairs pairs of $ends-end games, $time_ms ms a side${game:+ (${game[*]})}, seed $seed; records in $out"
"$referee" --player-a "$new_command" --name-a new --player-b "$old_command" --name-b old \
    --pairs "$pairs" --ends "$ends" --time-ms "$time_ms" --seed "$seed" \
    --out "$out" "${game[@]}" "${sprt[@]}" "$@" | tee "$out/versus.log"
echo
echo "Rebuild the table from the records: $referee summarize $out/games.jsonl"
