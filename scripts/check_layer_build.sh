#!/usr/bin/env bash
# Shows that the build itself enforces the layers: the probe that includes a
# search header from a physics file must fail to compile for want of that
# header, and the probe that includes a physics header from a strategy file
# must compile.
#
#   scripts/check_layer_build.sh BUILD_DIR
set -uo pipefail

build="${1:?usage: check_layer_build.sh BUILD_DIR}"

if ! out="$(cmake --build "$build" --target layer_probe_downward 2>&1)"; then
    echo "$out" >&2
    echo "layers_compiler: a strategy file cannot include a physics header" >&2
    exit 1
fi

if out="$(cmake --build "$build" --target layer_probe_upward 2>&1)"; then
    echo "layers_compiler: a physics file compiled with a search header" >&2
    exit 1
fi
if ! grep -qE 'search/player\.h: No such file or directory|search/player\.h.*file not found' <<<"$out"; then
    echo "$out" >&2
    echo "layers_compiler: the upward probe failed, but not for want of the search header" >&2
    exit 1
fi
echo "layers_compiler: physics cannot see search/player.h; strategy sees physics"
