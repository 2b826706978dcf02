#!/bin/sh
# One short game of the player against the built-in greedy baseline. Fails on
# any crash, time loss, disconnection or malformed reply. Start-up gets a
# minute instead of the usual 15 s, so that sanitizer builds are judged on
# their play, not on how slowly they build their tables.
#   pebblon_vs_greedy.sh REFEREE PEBBLON OUTDIR
set -eu
referee=$1
pebblon=$2
out=$3
rm -rf "$out"
"$referee" --player-a "$pebblon" --name-a pebblon --player-b builtin:greedy --name-b greedy \
    --games 1 --ends 1 --time-ms 20000 --ready-timeout-ms 60000 --seed 1 --out "$out"
records="$out/games.jsonl"
games=$(grep -c . "$records")
normal=$(grep -c '"termination":{"reason":"normal"' "$records" || true)
if [ "$games" -ne 1 ] || [ "$normal" -ne 1 ]; then
    echo "FAILED: the game did not finish normally:" >&2
    grep -o '"termination":{[^}]*}' "$records" >&2 || true
    exit 1
fi
echo "pebblon finished its game against greedy without a fault"
