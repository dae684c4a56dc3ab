#!/usr/bin/env bash
# Checks that every C++ file the repository tracks is formatted by its .clang-format. Lists the files that
# differ and exits 1 when there are any; --fix formats them in place instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
    echo "check_format: $format not found (scripts/setup.sh installs it)" >&2
    exit 2
fi
fix=false
[ "${1:-}" = "--fix" ] && fix=true

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc')
if $fix; then
    printf '%s\0' "${files[@]}" | xargs -0 -r -n 50 "$format" -i
    exit 0
fi
differ=()
for f in "${files[@]}"; do
    if ! "$format" --dry-run --Werror "$f" >/dev/null 2>&1; then differ+=("$f"); fi
done
if [ ${#differ[@]} -gt 0 ]; then
    printf '%s\n' "${differ[@]}"
    echo "check_format: ${#differ[@]} of ${#files[@]} files differ from .clang-format (bash scripts/check_format.sh --fix)" >&2
    exit 1
fi
echo "check_format: ${#files[@]} files match .clang-format"
