#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds.
# Usage: scripts/setup.sh [--sanitize] [--clang]   (build dir: build/, build-asan/ or build-clang/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

missing=()
while read -r pkg; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done < "$root/scripts/packages.txt"

if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    sudo=""
    if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="$root/build"
extra=()
for arg in "$@"; do
    case "$arg" in
        # clang: its UBSan reports out-of-range float-to-int casts, and its libFuzzer runs the fuzz targets.
        --sanitize) build="$root/build-asan"
            extra+=(-DTWISTGRIP_SANITIZE=ON -DTWISTGRIP_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14) ;;
        --clang) build="$root/build-clang"; extra+=(-DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14) ;;
        *) echo "unknown option: $arg" >&2; exit 2 ;;
    esac
done

# A tree configured for another compiler is configured afresh (keeping its compiler launcher, such as ccache).
cache="$build/CMakeCache.txt"
wanted=$(printf '%s\n' "${extra[@]}" | sed -n 's/^-DCMAKE_CXX_COMPILER=//p')
if [[ -n "$wanted" && -f "$cache" ]] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$wanted" "$cache"; then
    launcher=$(sed -n 's/^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=//p' "$cache")
    [[ -n "$launcher" ]] && extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher")
    rm -rf "$cache" "$build/CMakeFiles"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
