#!/bin/sh
# The player as a JSON engine ("pebblon connect") through an extra end of the
# newer servers' game (fcv1, five-rock rule), played whatever the score, with
# no lateness forgiven: its regular end on a 3000 ms clock, then a fresh
# clock for the extra end. Fails on any crash, time loss, disconnection or
# malformed move, or if the player did not throw its stones of both ends.
#   pebblon_json_extra_end.sh REFEREE PEBBLON OUTDIR
set -eu
referee=$1
pebblon=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
"$referee" --protocol json --physics fcv1 --rules five-rock \
    --player-a "$pebblon connect" --name-a pebblon --player-b builtin:greedy --name-b greedy \
    --games 1 --ends 1 --extra-ends 1 --always-extra-ends \
    --time-ms-a 3000 --time-ms-b 600000 --extra-end-time-ms 8000 --margin-ms 0 --seed 1 --out "$out/run" >"$out/run.log"
records="$out/run/games.jsonl"
if [ "$(grep -c '"termination":{"reason":"normal"' "$records" || true)" -ne 1 ]; then
    echo "FAILED: the game did not finish normally:" >&2
    grep -o '"termination":{[^}]*}' "$records" >&2 || true
    exit 1
fi
# Pebblon is side 0 in the only game: its moves of end 1 are the extra end's.
moves=$(grep -o '"end":1,"shot":[0-9]*,"side":0' "$records" | wc -l)
if [ "$moves" -ne 8 ]; then
    echo "FAILED: $moves moves of the player in the extra end, not 8" >&2
    exit 1
fi
echo "pebblon played a regular end on 3000 ms and the extra end on a fresh 8000 ms without a fault"
