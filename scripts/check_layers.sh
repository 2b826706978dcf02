#!/usr/bin/env bash
# Fails when a source file includes a project header from a layer it may not
# see. The layers point one way: client -> search -> strategy -> physics, with
# eval standing alone beside them, and the match runner sharing nothing with
# the player.
#
#   scripts/check_layers.sh [ROOT]
set -uo pipefail

root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root" || exit 2

# folder -> the project folders its files may include (besides their own)
declare -A allowed=(
    [physics]=""
    [eval]=""
    [strategy]="physics eval"
    [search]="strategy physics eval"
    [client]="search strategy physics eval"
    [referee]=""
)

project_folders="physics eval strategy search client referee fuzz bench tests"
status=0
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    permitted=" $folder ${allowed[$folder]} "
    # Every quoted include naming a project folder: file:line:folder
    while IFS=: read -r file line included; do
        if [[ "$permitted" != *" $included "* ]]; then
            echo "layer violation: $file:$line includes $included/ (a $folder file may include only:${permitted% })" >&2
            status=1
        fi
    done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' --include='*.h' --include='*.cpp' "$folder" |
        sed -E 's/^([^:]+):([0-9]+):.*"([a-z_]+)\/$/\1:\2:\3/' |
        while IFS=: read -r f l inc; do
            [[ " $project_folders " == *" $inc "* ]] && echo "$f:$l:$inc"
        done)
done

[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
