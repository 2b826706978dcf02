#!/usr/bin/env bash
# Writes the seed corpus of the command-loop fuzz target into fuzz/corpus/:
# real conversations and the awkward inputs servers are known to send. Each
# file is one conversation; its reads are separated by "\n~\n" (see
# fuzz/conversation_blocks.h). Arguments are printf %b texts, so \0 is a NUL.
set -euo pipefail
cd "$(dirname "$0")"
rm -rf corpus
mkdir corpus

entry() {
    local name=$1
    shift
    local first=1 read
    {
        for read in "$@"; do
            ((first)) || printf '\n~\n'
            first=0
            printf '%b' "$read"
        done
    } >"corpus/$name"
}

# Sixteen stones as a POSITION message: the given pairs, then zeros.
position() {
    local text="POSITION" pairs=("$@") i
    for ((i = 0; i < 32; ++i)); do text+=" ${pairs[i]:-0}"; done
    printf '%s' "$text"
}

P_EMPTY="$(position)"
P_HOUSE="$(position 2.375 4.88 2.1 5.3 2.9 4.1 1.7 6.2)"
P_FAR="$(position 100 -100 -0.5 0 4.75 11.28 2.375 41.28 nan inf -inf 1e39)"

# A whole short game as a server sends it, one message per read.
entry game_one_per_read 'CONNECTED\0' 'LOGIN OK\0' 'ISREADY\0' 'NEWGAME PEBBLON RIVAL\0' \
    'SETSTATE 0 0 1 1\0' "$P_EMPTY\\0" 'GO 120000 120000\0' 'RUNSHOT 2.9 -33.2 0\0' \
    'SETSTATE 1 0 1 1\0' "$P_HOUSE\\0" 'TOTALSCORE 0 0\0' 'SCORE 2\0' 'GAMEOVER WIN\0' 'DISCONNECT\0'
# The same with every message of a shot in one read.
entry game_one_read_per_shot 'CONNECTED\0LOGIN OK\0' 'ISREADY\0' 'NEWGAME A B\0' \
    "SETSTATE 3 1 10\\0$P_HOUSE\\0GO 120000 120000\\0" "SETSTATE 5 1 10\\0$P_FAR\\0GO 98000 97000\\0" \
    'SCORE -2\0TOTALSCORE 0 2\0' 'NEWGAME A B\0SETSTATE 0 0 10\0GO 0 0\0' 'GAMEOVER LOSE\0DISCONNECT\0'
# Lower case and mixed case.
entry lower_case 'connected\0login ok\0isready\0newgame me you\0' \
    "setstate 1 0 8\\0$(tr 'A-Z' 'a-z' <<<"$P_HOUSE")\\0go 60000 60000\\0" 'score 1\0gameover lose\0disconnect\0'
entry mixed_case 'IsReady\0NewGame x y\0SetState 2 7 8\0Go 500 400\0ScOrE -3\0GameOver draw\0'
# Messages split across reads (each half is handled on its own).
entry split_messages 'NEWGAME A B\0SETST' 'ATE 4 2 8\0GO 1200' '00 120000\0' 'ISRE' 'ADY\0GAMEO' 'VER WIN\0'
entry split_in_nul_pair 'GO 1 2\0' '\0ISREADY\0' 'SCORE 1\0\0GO 3 4\0'
# Full 1024-byte reads with no NUL at all, and one whose last byte is the NUL.
filler=$(printf '%*s' 1017 '' | tr ' ' 'x')
entry full_read_no_nul "${filler}isready" "$(printf '%*s' 1024 '' | tr ' ' 'Q')" 'GO 5 5\0'
entry full_read_last_nul "$(printf '%*s' 1016 '')ISREADY\\0" "$P_HOUSE $(printf '%*s' 600 '' | tr ' ' '9')"
entry two_full_reads "NEWGAME\\0SETSTATE 1 2 3\\0$(printf '%*s' 2040 '' | tr ' ' 'G')"
# Over-long and boundary arguments: 31 characters fit, 32 do not.
d31=$(printf '%*s' 31 '' | tr ' ' '7')
d32=$(printf '%*s' 32 '' | tr ' ' '7')
entry long_arguments "NEWGAME $(printf '%*s' 300 '' | tr ' ' 'n') $(printf '%*s' 300 '' | tr ' ' 'm')\\0" \
    "SETSTATE $d31 $d32 8\\0GO $d32 $d31\\0SCORE $d31\\0SCORE $d32\\0" \
    "POSITION $d32 1.5 $d31 2.5\\0GAMEOVER $(printf '%*s' 40 '' | tr ' ' 'W')WIN\\0"
# Unknown, empty and whitespace-only messages; servers that announce the game.
entry unknown_and_empty 'GAMEINFO 0 0\0' '\0' '\0\0\0' 'HELLO WORLD\0GO 1 1\0' ' \0' '\r\n\0ISREADY\0'
entry gameinfo_first 'GAMEINFO 0 0\0\0' 'GAMEINFO 0 0\0ISREADY\0' 'NEWGAME\0SETSTATE 0 0 8\0GO 9000 9000\0'
entry empty_message_ends_read 'ISREADY\0\0GO 1 2\0' 'SCORE 3\0\0SCORE 4\0'
# Line ends and odd spacing around arguments.
entry line_ends 'GO 1000 2000\r\n\0' 'SETSTATE  3   1 10 \0' '\r\n SCORE\t2\0' 'GAMEOVER WIN\r\n\0'
# Scores at the edges: outside the recorded ends, extreme values, blanks.
entry score_edges 'NEWGAME\0SETSTATE 0 16 8\0SCORE 3\0SETSTATE 0 -1 8\0SCORE -3\0' \
    'SCORE -2147483648\0SCORE -2147483648\0SCORE 2147483647\0SCORE 99999999999\0' \
    'SETSTATE 0 15 16\0SCORE 0\0SCORE -1\0SCORE 1\0'
# Times: zero, negative, missing, huge; shots with odd signs.
entry time_edges 'NEWGAME\0SETSTATE -3 0 8\0GO 0 0\0' 'GO -5 -7\0GO\0GO 2147483648 -2147483649\0' \
    'SETSTATE 99 99 99\0GO 1 x\0'
# Game results: before any GO, draws with and without the hammer, limit.
entry game_results 'NEWGAME\0GAMEOVER WIN\0' 'NEWGAME\0SETSTATE 1 0 8\0GO 1 1\0GAMEOVER\0' \
    'NEWGAME\0SETSTATE 0 0 8\0GO 1 1\0SCORE 2\0GAMEOVER DRAW\0' 'GAMEOVER LOSE\0GAMEOVER WINLOSE\0GAMEOVER\0'
# Words hiding inside other words, and the order that settles them.
entry substrings 'XGOX\0' 'TOTALSCORE 5 3\0' 'SCOREBOARD 4\0' 'ISREADYGO\0' 'TIMEOUT\0CONCEDE\0RUNSHOT 1 2 1\0' \
    'LOGIN OKLOGIN NG\0'
entry login_refused 'CONNECTED\0LOGIN NG\0ISREADY\0'
entry disconnect_mid_read 'ISREADY\0DISCONNECT\0ISREADY\0' 'ISREADY\0'
# Bytes outside ASCII and control characters.
entry high_bytes '\xff\xfe\xe9go 1 2\0' '\x01\x02\x7fscore \xb51\0' 'isready\xe0\0'
