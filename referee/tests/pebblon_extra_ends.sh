#!/bin/sh
# The player through extra ends under both servers' conventions for the
# number of ends, on a short clock and with no lateness forgiven: one game
# each of one end and an extra end played whatever the score. Fails on any
# crash, time loss, disconnection or malformed reply, or if the extra end
# was not announced the convention's way. The built-in opponent thinks in
# the referee's own process and gets a long clock: on a loaded machine its
# replies took up to 570 ms, and its time loss is not what this checks.
#   pebblon_extra_ends.sh REFEREE PEBBLON OUTDIR
set -eu
referee=$1
pebblon=$2
out=$3
rm -rf "$out"
mkdir -p "$out"
for convention in keep grow; do
    dir="$out/$convention"
    "$referee" --player-a "$pebblon" --name-a pebblon --player-b builtin:greedy --name-b greedy \
        --games 1 --ends 1 --extra-ends 1 --always-extra-ends --extra-end-numends "$convention" \
        --time-ms-a 3000 --time-ms-b 600000 --margin-ms 0 --ready-timeout-ms 60000 --seed 1 --out "$dir" >"$dir.log"
    records="$dir/games.jsonl"
    if [ "$(grep -c '"termination":{"reason":"normal"' "$records" || true)" -ne 1 ]; then
        echo "FAILED ($convention): the game did not finish normally:" >&2
        grep -o '"termination":{[^}]*}' "$records" >&2 || true
        exit 1
    fi
    # The extra end is end 1: a kept number of ends says 1, a grown one 2.
    numends=1
    [ "$convention" = grow ] && numends=2
    if ! grep -q "\"text\":\"SETSTATE 15 1 $numends\"" "$records"; then
        echo "FAILED ($convention): no extra end announced as SETSTATE 15 1 $numends" >&2
        exit 1
    fi
    echo "$convention: pebblon played its extra end on a 3000 ms clock without a fault"
done
