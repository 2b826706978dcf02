#!/usr/bin/env bash
# Plays the server's side of a short scripted conversation with the player:
# log-in, one game of one end with two shots for us, then the game's end.
# Messages are NUL-terminated; each one is sent in its own write, with a
# pause so the player reads them one by one. The player's replies are shown
# as they arrive; its standard error (decision log, match summary) follows.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
player="${PEBBLON:-$root/build/pebblon}"
if [[ ! -x "$player" ]]; then
    echo "demo_conversation: $player is not built (run: make build)" >&2
    exit 1
fi

empty_sheet="POSITION$(for _ in $(seq 32); do printf ' 0'; done)"
one_stone="POSITION 2.375 4.88$(for _ in $(seq 30); do printf ' 0'; done)"

send() {
    printf 'server: %s\n' "$1" >&2
    printf '%s\0' "$1"
    sleep "${2:-0.2}"
}

conversation() {
    send "CONNECTED"
    send "LOGIN OK"
    send "ISREADY"
    send "NEWGAME Pebblon Demo"
    send "SETSTATE 0 0 1"
    send "$empty_sheet"
    send "GO 60000 60000" 8
    send "SETSTATE 2 0 1"
    send "$one_stone"
    send "GO 58000 58000" 8
    send "SCORE 1"
    send "GAMEOVER WIN"
}

replies="$(mktemp)"
trap 'rm -f "$replies"' EXIT
conversation | "$player" -g 1 > "$replies"
echo
echo "player replies (one per line here; on the wire they have no terminator):"
# Replies are written back to back; split before each reply word.
sed -e 's/READYOK/&\n/g' -e 's/\(BESTSHOT [^ ]* [^ ]* [01]\)/\1\n/g' "$replies"
