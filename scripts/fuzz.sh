#!/usr/bin/env bash
# Runs each fuzz target (fuzz/) for SECONDS on top of its seed corpus: the game's own content and the test
# fixtures, plus what earlier runs on this machine found (build-asan/fuzz-corpus/). A crash, a sanitizer
# report, a leak or a hang stops the run with the input saved under build-asan/fuzz-artifacts/ and exits
# non-zero; every such input belongs in the reader's tests as a fixture.
# Usage: scripts/fuzz.sh [SECONDS] [scene|replay|store ...]   (60 s each by default, every target)
# A longer hunt, one target:  bash scripts/fuzz.sh 3600 scene
# FUZZ_SEED=N fixes the mutations: a run from a clean checkout then tries the same inputs in the same order
# wherever it runs (a slower machine stops earlier in the same sequence), so a gate passes or fails the same
# way everywhere and a longer run here has covered what a shorter one elsewhere will try. Without it every
# run hunts somewhere new.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(scene replay store)

build="$root/build-asan"
bash "$root/scripts/setup.sh" --sanitize >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]/#/twistgrip-fuzz-}"

seeds() {
    case "$1" in
        scene) echo "$root/content/scenes" "$root/content/prefabs" \
                    "$root"/tests/fixtures/{content,race,track,physics,audio}/{scenes,prefabs} ;;
        replay) echo "$root/tests/fixtures/e2e" ;;
        store) ;;
    esac
    echo "$root/fuzz/corpus/$1"
}

# The targets write their scratch files (the scene, the store) for every input: in memory when it can be.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
    work="$build/fuzz-corpus/$t"
    artifacts="$build/fuzz-artifacts"
    mkdir -p "$work" "$artifacts"
    dirs=()
    for d in $(seeds "$t"); do [[ -d "$d" ]] && dirs+=("$d"); done
    echo "fuzz: $t for ${seconds} s"
    # The scene target runs the game for each input: a few seconds for one is a hang.
    seed=()
    [[ -n "${FUZZ_SEED:-}" ]] && seed=(-seed="$FUZZ_SEED")
    if ! "$build/fuzz/twistgrip-fuzz-$t" "${seed[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$work" "${dirs[@]}" \
        2> >(grep -v '^#[0-9]*\s*\(NEW\|REDUCE\|pulse\)' >&2); then
        echo "fuzz: $t FAILED: the input is in $artifacts/" >&2
        status=1
    fi
done
exit $status
