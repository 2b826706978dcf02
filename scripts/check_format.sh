#!/usr/bin/env bash
# Fails when a C++ file of the project differs from what clang-format makes
# of it under the checked-in .clang-format. Lists the files that differ.
#
#   scripts/check_format.sh [ROOT]      check
#   scripts/check_format.sh --fix       reformat in place
set -uo pipefail

fix=0
if [ "${1:-}" = "--fix" ]; then
    fix=1
    shift
fi
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root" || exit 2
command -v clang-format >/dev/null || { echo "format check: clang-format is not installed (scripts/setup.sh)" >&2; exit 2; }

mapfile -t files < <(find physics eval strategy search client referee bench fuzz tests \
    -name '*.cpp' -o -name '*.h' | sort)
if ((fix)); then
    clang-format -i "${files[@]}"
    exit 0
fi
# One clang-format process for every file: it reports each place that
# differs as FILE:LINE:COL, and its exit status tells whether any did.
report="$(clang-format --dry-run --Werror "${files[@]}" 2>&1)"
status=$?
if [ "$status" -ne 0 ]; then
    differing="$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error: code should be clang-formatted' <<<"$report" | cut -d: -f1 | sort -u)"
    if [ -z "$differing" ]; then
        echo "format check: clang-format failed: $report" >&2
        exit 2
    fi
    while read -r f; do
        echo "format: $f differs from clang-format (scripts/check_format.sh --fix)" >&2
    done <<<"$differing"
    exit 1
fi
echo "format: ${#files[@]} files as clang-format lays them out"
exit 0
