#!/usr/bin/env bash
# Runs the fixed single-worker bench and compares its signature with the one
# docs/bench-signature.md records. A search or model change that moves the
# signature must record the new one there in the same commit.
#
#   scripts/check_bench_signature.sh PEBBLON_BENCH [SIGNATURE_FILE]
set -uo pipefail

bench="${1:?usage: check_bench_signature.sh PEBBLON_BENCH [SIGNATURE_FILE]}"
record="${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/docs/bench-signature.md}"

expected="$(grep -oE '^[[:space:]]+signature [0-9a-f]{16}$' "$record" | awk '{ print $2 }')"
if [ "$(wc -w <<<"$expected")" -ne 1 ]; then
    echo "signature check: $record must hold exactly one '    signature <16 hex digits>' line" >&2
    exit 2
fi

actual="$("$bench" 2>/dev/null | grep -oE '^signature [0-9a-f]{16}' | awk '{ print $2 }')"
if [ "$actual" != "$expected" ]; then
    echo "signature check: pebblon-bench printed '${actual:-nothing}', $record records $expected" >&2
    exit 1
fi
echo "signature check: $actual as recorded"
