#!/usr/bin/env bash
# Builds the command-loop fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and fuzzes it for a bounded time.
#
#   scripts/fuzz.sh [seconds=120] [build-dir=build-fuzz]
#
# Seeds come from fuzz/corpus (written by fuzz/make_corpus.sh, never changed
# here); inputs found along the way go to <build-dir>/corpus, findings to
# <build-dir>/findings. Prints executions, speed, corpus size and findings;
# exits non-zero when anything was found. Needs Debian's clang and
# libclang-rt-14-dev.
set -euo pipefail

seconds=${1:-120}
root="$(cd "$(dirname "$0")/.." && pwd)"
build=${2:-$root/build-fuzz}
[[ $build = /* ]] || build="$PWD/$build"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found (install clang and libclang-rt-14-dev)" >&2
    exit 2
fi

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 >/dev/null

mkdir -p "$build/corpus" "$build/findings"
log="$build/fuzz.log"
started="$build/run-started"
touch "$started"
status=0
# -max_len fits sixteen full reads with their separators; -timeout catches a
# loop that stops reading. UBSan reports abort so they count as findings.
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
ASAN_OPTIONS=detect_leaks=1 \
"$build/fuzz_command_loop" "$build/corpus" "$root/fuzz/corpus" \
    -dict="$root/fuzz/protocol.dict" -max_len=16448 -timeout=10 -rss_limit_mb=2048 \
    -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/" >"$log" 2>&1 || status=$?

executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo 0)
kept=$(grep -o 'DONE .*corp: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
corpus=$(find "$build/corpus" -type f | wc -l)
mapfile -t findings < <(find "$build/findings" -type f -newer "$started" 2>/dev/null | sort)

echo "fuzz: bound ${seconds} s, ${executions} executions, ${speed} exec/s, coverage ${coverage} edges"
echo "fuzz: corpus of ${kept} inputs after the run; ${corpus} files in $build/corpus, $(find "$root/fuzz/corpus" -type f | wc -l) seeds"
if ((${#findings[@]} > 0 || status != 0)); then
    echo "fuzz: FINDINGS (libFuzzer exit status $status), log $log:"
    printf '  %s\n' "${findings[@]}"
    grep -m5 -E 'ERROR|runtime error|command loop fault' "$log" | sed 's/^/  /' || true
    echo "fuzz: reproduce with $build/fuzz_command_loop <finding>"
    exit 1
fi
echo "fuzz: no findings"
