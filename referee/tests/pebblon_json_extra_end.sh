#!/bin/sh
# The player as a JSON engine ("pebblon connect") through an extra end of the
# newer servers' game (fcv1, five-rock rule) with no lateness forgiven. The
# game starts at the last stone of the last regular end, the player one point
# up, nothing in play and the built-in tee-drawer holding the hammer: its draw
# ties the game, and the extra end is played on a fresh 8000 ms clock. Fails
# on any crash, time loss, disconnection or malformed move, or if the player
# did not throw its eight stones of the extra end.
#   pebblon_json_extra_end.sh REFEREE PEBBLON OUTDIR
set -eu
referee=$1
pebblon=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
nulls=null
for _ in 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do nulls="$nulls,null"; done
printf '[{"name": "last stone, one up, no hammer", "end": 1, "score": [1, 0], "hammer": 1, "stones": [%s]}]\n' \
    "$nulls" >"$out/start.json"
"$referee" --protocol json --physics fcv1 --rules five-rock \
    --player-a "$pebblon connect" --name-a pebblon --player-b builtin:draw --name-b draw \
    --games 1 --ends 2 --time-ms-a 3000 --time-ms-b 600000 --extra-end-time-ms 8000 --margin-ms 0 \
    --seed 1 --start "$out/start.json" --out "$out/run" >"$out/run.log"
records="$out/run/games.jsonl"
if [ "$(grep -c '"termination":{"reason":"normal"' "$records" || true)" -ne 1 ]; then
    echo "FAILED: the game did not finish normally:" >&2
    grep -o '"termination":{[^}]*}' "$records" >&2 || true
    exit 1
fi
# Pebblon is side 0 in the only game; end 2 is the first extra end.
moves=$(grep -o '"end":2,"shot":[0-9]*,"side":0' "$records" | wc -l)
if [ "$moves" -ne 8 ]; then
    echo "FAILED: $moves moves of the player in the extra end, not 8" >&2
    exit 1
fi
echo "pebblon played the extra end on a fresh 8000 ms clock without a fault"
