#!/usr/bin/env bash
# Fails when a library of the player defines a variable of namespace Pebblon
# in a writable section: data, bss or thread-local storage. The state of play
# belongs to the player's context, made in main and passed down; a library
# keeps only constants (read-only data, or data written once by the loader's
# relocations, like the type information the compiler makes for lambdas).
# The section, not nm's one-letter class, decides: inline and template
# variables show as "u" whatever section they are in.
#
#   scripts/check_no_mutable_globals.sh LIBRARY...
set -uo pipefail

(($#)) || { echo "usage: $0 LIBRARY..." >&2; exit 2; }
command -v nm >/dev/null || { echo "mutable globals check: nm is not installed (binutils)" >&2; exit 2; }

status=0
for library in "$@"; do
    [ -f "$library" ] || { echo "mutable globals check: no library $library" >&2; exit 2; }
    # sysv format: name|value|class|type|size|line|section
    found=$(nm -C --defined-only -f sysv "$library" 2>/dev/null |
        awk -F'|' '
            $1 ~ /Pebblon::/ {
                section = $7
                gsub(/[ \t]/, "", section)
                if (section ~ /^\.(data|bss|tdata|tbss)($|\.)/ && section !~ /^\.data\.rel\.ro($|\.)/) {
                    name = $1
                    sub(/[ \t]+$/, "", name)
                    printf "%s (%s)\n", name, section
                }
            }' | sort -u)
    if [ -n "$found" ]; then
        echo "mutable globals in $(basename "$library"):" >&2
        sed 's/^/    /' <<<"$found" >&2
        status=1
    fi
done
exit $status
