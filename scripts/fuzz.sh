#!/usr/bin/env bash
# Builds a fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and fuzzes it for a bounded time.
#
#   scripts/fuzz.sh [seconds=120] [build-dir=build-fuzz] [target=fuzz_command_loop]
#
# Targets: fuzz_command_loop (the player's command loop), fuzz_reply_reader
# (the referee's reader of player replies), fuzz_record_reader (the records
# readers behind `pebblon-referee summarize`, `--resume` and `replay`),
# fuzz_json_message_reader (its readers of JSON engines' lines and of
# `simulate`'s states), fuzz_json_session (the JSON client's session against
# a hostile server), fuzz_event_stream (the HTTP client's reader of the
# servers' event stream).
#
# Seeds come from fuzz/corpus for the command loop and fuzz/corpus-<target>
# otherwise (never changed here); inputs found along the way go to
# <build-dir>/corpus[-<target>], findings to <build-dir>/findings[-<target>]. Prints executions, speed, corpus size and findings;
# exits non-zero when anything was found. Needs Debian's clang and
# libclang-rt-14-dev.
set -euo pipefail

seconds=${1:-120}
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${2:-$root/build-fuzz}
[[ $build = /* ]] || build="$PWD/$build"
target=${3:-fuzz_command_loop}

# -max_len fits sixteen full reads with their separators for the command
# loop, a reply well past the referee's limit, and a whole game's record.
case $target in
    fuzz_command_loop) seeds="$root/fuzz/corpus" dict="$root/fuzz/protocol.dict" max_len=16448 suffix="" ;;
    fuzz_reply_reader) seeds="$root/fuzz/corpus-$target" dict="$root/fuzz/protocol.dict" max_len=2048 suffix="-$target" ;;
    fuzz_record_reader) seeds="$root/fuzz/corpus-$target" dict="$root/fuzz/record.dict" max_len=65536 suffix="-$target" ;;
    fuzz_json_message_reader) seeds="$root/fuzz/corpus-$target" dict="$root/fuzz/json_engine.dict" max_len=8192 suffix="-$target" ;;
    fuzz_json_session) seeds="$root/fuzz/corpus-$target" dict="$root/fuzz/json_engine.dict" max_len=65536 suffix="-$target" ;;
    fuzz_event_stream) seeds="$root/fuzz/corpus-$target" dict="$root/fuzz/event_stream.dict" max_len=16384 suffix="-$target" ;;
    *) echo "fuzz: unknown target $target" >&2; exit 2 ;;
esac

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found (install clang and libclang-rt-14-dev)" >&2
    exit 2
fi

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 >/dev/null

corpus="$build/corpus$suffix"
findings_dir="$build/findings$suffix"
mkdir -p "$corpus" "$findings_dir"
log="$build/fuzz$suffix.log"
started="$build/run-started$suffix"
touch "$started"
status=0
# -timeout catches a loop that stops reading. UBSan reports abort so they
# count as findings.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
ASAN_OPTIONS=detect_leaks=1 \
"$build/$target" "$corpus" "$seeds" \
    -dict="$dict" -max_len=$max_len -timeout=10 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings_dir/" >"$log" 2>&1 || status=$?

executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo 0)
kept=$(grep -o 'DONE .*corp: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
corpus_files=$(find "$corpus" -type f | wc -l)
mapfile -t findings < <(find "$findings_dir" -type f -newer "$started" 2>/dev/null | sort)

echo "fuzz: $target, bound ${seconds} s, ${executions} executions, ${speed} exec/s, coverage ${coverage} edges"
echo "fuzz: corpus of ${kept} inputs after the run; ${corpus_files} files in $corpus, $(find "$seeds" -type f | wc -l) seeds"
if ((${#findings[@]} > 0 || status != 0)); then
    echo "fuzz: FINDINGS (libFuzzer exit status $status), log $log:"
    printf '  %s\n' "${findings[@]}"
    grep -m5 -E 'ERROR|runtime error|fault:' "$log" | sed 's/^/  /' || true
    echo "fuzz: reproduce with $build/$target <finding>"
    exit 1
fi
echo "fuzz: no findings"
