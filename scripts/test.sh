#!/usr/bin/env bash
# Builds everything and runs every test. --sanitize builds with AddressSanitizer and UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" "$@"
build="$root/build"
for arg in "$@"; do
    case "$arg" in
        --sanitize) build="$root/build-asan" ;;
        --clang) build="$root/build-clang" ;;
    esac
done
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure --parallel "$(nproc)"
