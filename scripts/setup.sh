#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Quiet and quick when everything is present: apt-get runs only when a
# package is missing. Needs root (or sudo) only in that case.
set -euo pipefail

# python3, chromium and a font: the replay page's test in a headless browser.
# libcpp-httplib-dev: the runner's HTTP server; its flags need the OpenSSL,
# zlib and Brotli headers (its package depends on them; named here too).
required=(g++ cmake make pkgconf libgtest-dev libgmock-dev libbenchmark-dev libbox2d-dev libdsfmt-dev
    nlohmann-json3-dev libcli11-dev libcurl4-openssl-dev libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev
    python3 chromium fonts-dejavu-core clang-format)
# For sanitizer and fuzzing builds with clang; the normal build does without.
optional=(clang libclang-rt-14-dev)

# Prints the given packages that are not fully installed (one dpkg call).
missing_of() {
    local present
    present="$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null |
        awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }')" || true
    local p
    for p in "$@"; do
        grep -qxF "$p" <<<"$present" || printf '%s\n' "$p"
    done
}

mapfile -t missing_required < <(missing_of "${required[@]}")
mapfile -t missing_optional < <(missing_of "${optional[@]}")
if ((${#missing_required[@]} == 0 && ${#missing_optional[@]} == 0)); then
    exit 0
fi

as_root=()
if ((EUID != 0)); then
    if command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "setup: missing packages (${missing_required[*]} ${missing_optional[*]}) and not root" >&2
        exit 1
    fi
fi

export DEBIAN_FRONTEND=noninteractive
apt_get() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o Dpkg::Use-Pty=0 "$@"
}

echo "setup: installing ${missing_required[*]} ${missing_optional[*]}" >&2
apt_get update >/dev/null
if ((${#missing_required[@]} > 0)); then
    apt_get install --no-install-recommends "${missing_required[@]}" >/dev/null
fi
if ((${#missing_optional[@]} > 0)); then
    apt_get install --no-install-recommends "${missing_optional[@]}" >/dev/null ||
        echo "setup: optional packages not installed: ${missing_optional[*]}" >&2
fi

mapfile -t still_missing < <(missing_of "${required[@]}")
if ((${#still_missing[@]} > 0)); then
    echo "setup: still missing: ${still_missing[*]}" >&2
    exit 1
fi
