#!/usr/bin/env bash
# Builds the fuzz targets of the parsers (fuzz/, libFuzzer, clang) in build/fuzz and runs each
# from a scratch copy of its seeds, SECONDS in all (default 60) shared evenly among the
# targets. Fails when a target crashes, hangs, leaks or runs out of memory, and prints where
# the input that did it was kept (build/fuzz/findings). Installs nothing: clang and its
# libFuzzer come with tools/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-60}
build=build/fuzz
if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh: clang++ is missing; run tools/install-deps.sh" >&2
    exit 2
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLON_FUZZ=ON -DQUILLON_TESTS=OFF >/dev/null
cmake --build "$build" --target quillon_fuzz

mapfile -t targets <"$build/fuzz/targets.txt"
each=$((total / ${#targets[@]}))
((each >= 1)) || each=1
findings=$PWD/$build/findings
mkdir -p "$findings"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillon-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=0
for line in "${targets[@]}"; do
    read -r name program <<<"$line"
    corpus=$scratch/$name
    mkdir -p "$corpus"
    if [ -d "fuzz/corpus/$name" ]; then
        cp -r "fuzz/corpus/$name/." "$corpus/"
    fi
    log=$scratch/$name.log
    status=0
    # -timeout: one input that runs for seconds is a hang; -rss_limit_mb: memory without bound.
    "$program" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/$name-" "$corpus" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    seconds=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
    if ((status == 0)); then
        echo "fuzz $name: ${runs:-?} runs in ${seconds:-$each} s, nothing found"
    else
        failed=1
        tail -n 60 "$log"
        reproducer=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log")
        echo "fuzz $name: FAILED after ${runs:-?} runs; reproducer: ${reproducer:-none written}"
        echo "  replay: $program ${reproducer:-}"
    fi
done
exit "$failed"
