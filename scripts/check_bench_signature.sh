#!/usr/bin/env bash
# Runs the fixed single-worker bench and compares its signature with the one
# the README records. A search or model change that moves the signature must
# record the new one in the README in the same commit.
#
#   scripts/check_bench_signature.sh PEBBLON_BENCH [README]
set -uo pipefail

bench="${1:?usage: check_bench_signature.sh PEBBLON_BENCH [README]}"
readme="${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/README.md}"

expected="$(grep -oE '^[[:space:]]+signature [0-9a-f]{16}$' "$readme" | awk '{ print $2 }')"
if [ "$(wc -w <<<"$expected")" -ne 1 ]; then
    echo "signature check: $readme must hold exactly one '    signature <16 hex digits>' line" >&2
    exit 2
fi

actual="$("$bench" 2>/dev/null | grep -oE '^signature [0-9a-f]{16}' | awk '{ print $2 }')"
if [ "$actual" != "$expected" ]; then
    echo "signature check: pebblon-bench printed '${actual:-nothing}', the README records $expected" >&2
    exit 1
fi
echo "signature check: $actual as recorded"
