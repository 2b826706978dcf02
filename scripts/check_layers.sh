#!/usr/bin/env bash
# Fails when a source file includes a project header from a layer it may not
# see. The layers point one way: client -> search -> strategy -> physics, with
# eval standing alone beside them, and the match runner sharing nothing with
# the player. The build refuses "<folder>/file.h" includes that run back up
# (each library's include directories expose only the layers it links); this
# script also catches headers no library compiles on its own, and includes
# spelled relative to the including file ("../search/player.h"), which the
# compiler resolves without the include directories.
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

# Includes that climb out of the including file's folder.
for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    while IFS= read -r hit; do
        echo "layer violation: $hit climbs out of its folder; include \"<folder>/file.h\" instead" >&2
        status=1
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"\.\./' --include='*.h' --include='*.cpp' "$folder")
done

[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
