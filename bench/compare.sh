#!/usr/bin/env bash
# Measures the defect list refresh and the CSV export of a generated database against the
# sqlite3 shell running the same queries, side by side, several runs each in turn.
#
#   bench/compare.sh [SIZE] [--runs N]
#
# SIZE: the number of defects (default 100000). The database is generated once into
# $BENCH_DIR (default ${TMPDIR:-/tmp}/quillon-bench) and reused. Needs a Release build in
# $BUILD_DIR (default build/bench under the repository) with the targets quillon-bench and
# quillon-admin, the sqlite3 shell and GNU time (/usr/bin/time) for the peak memory.
# Only standard tools are used, so the figures can be reproduced on any Linux machine.
set -euo pipefail

size=100000
runs=5
while [[ $# -gt 0 ]]; do
    case "$1" in
    --runs) runs="$2"; shift 2 ;;
    -h | --help) sed -n '2,12p' "$0"; exit 0 ;;
    *) size="$1"; shift ;;
    esac
done
[[ "$size" =~ ^[1-9][0-9]*$ && "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [SIZE] [--runs N]" >&2; exit 2; }

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$repo/build/bench}"
work="${BENCH_DIR:-${TMPDIR:-/tmp}/quillon-bench}"
bench="$build/bench/quillon-bench"
admin="$build/src/quillon-admin"
user=user01

for tool in "$bench" "$admin"; do
    [[ -x "$tool" ]] || {
        echo "missing $tool; build it first:" >&2
        echo "  cmake -S $repo -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release" >&2
        echo "  cmake --build $build --target quillon-bench quillon-admin" >&2
        exit 1
    }
done
command -v sqlite3 >/dev/null || { echo "the sqlite3 shell is needed (Debian: sqlite3)" >&2; exit 1; }
timer=()
[[ -x /usr/bin/time ]] && timer=(/usr/bin/time -f "%M" -o "$work/time.out")

mkdir -p "$work"
db="$work/defects-$size.quil"
if [[ ! -f "$db" ]]; then
    # Generated under another name first, so that an interrupted run leaves no half file.
    rm -f "$db.new"
    "$bench" generate "$db.new" --defects "$size" >/dev/null
    mv "$db.new" "$db"
fi
"$bench" query "$db" --user "$user" >"$work/list-$size.sql"
"$bench" query "$db" --user "$user" --export-query >"$work/export-$size.sql"

# Runs a command once; prints "wall_seconds peak_kb" (peak "-" without GNU time). Its output
# goes to $work/last.out.
measure() {
    local start end peak=-
    start=$EPOCHREALTIME
    if [[ ${#timer[@]} -gt 0 ]]; then
        "${timer[@]}" "$@" >"$work/last.out" 2>&1
        peak=$(tail -n 1 "$work/time.out")
    else
        "$@" >"$work/last.out" 2>&1
    fi
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" -v p="$peak" 'BEGIN { printf "%.3f %s\n", e - s, p }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs A and B in turn, one warm-up each and then $runs counted pairs; prints the medians of
# wall time and peak memory of both and of the ratio A/B taken pair by pair.
compare() {
    local name="$1" a="$2" b="$3" i ta tb ma mb last=""
    local -a wa=() wb=() pa=() pb=() ratio=() inner=()
    eval "measure $a" >/dev/null
    eval "measure $b" >/dev/null
    for ((i = 0; i < runs; i++)); do
        read -r ta ma < <(eval "measure $a")
        last=$(tail -n 1 "$work/last.out")
        [[ "$last" == rows=* ]] && inner+=("$(sed -n 's/.* seconds=\([0-9.]*\) .*/\1/p' <<<"$last")")
        read -r tb mb < <(eval "measure $b")
        wa+=("$ta") wb+=("$tb") pa+=("$ma") pb+=("$mb")
        ratio+=("$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.2f", (y > 0 ? x / y : 0) }')")
    done
    printf '%-8s A: %s\n         B: %s\n' "$name" "$a" "$b"
    printf '         wall s   A %s  B %s  A/B %s (medians of %d pairs)\n' \
        "$(printf '%s\n' "${wa[@]}" | median)" "$(printf '%s\n' "${wb[@]}" | median)" \
        "$(printf '%s\n' "${ratio[@]}" | median)" "$runs"
    if [[ "${pa[0]}" != "-" ]]; then
        printf '         peak MB  A %.1f  B %.1f\n' \
            "$(printf '%s\n' "${pa[@]}" | median | awk '{ print $1 / 1024 }')" \
            "$(printf '%s\n' "${pb[@]}" | median | awk '{ print $1 / 1024 }')"
    fi
    [[ ${#inner[@]} -gt 0 ]] && printf '         RefreshList alone: %s s (median); last run: %s\n' \
        "$(printf '%s\n' "${inner[@]}" | median)" "$last"
    return 0
}

echo "database: $db ($size defects), user $user, $runs runs each"
compare refresh "'$bench' refresh '$db' --user $user" \
    "sqlite3 -cmd '.output /dev/null' '$db' '.read $work/list-$size.sql'"
compare export "'$admin' export '$db' '$work/out-quillon.csv' --user $user" \
    "sqlite3 -csv -header -cmd '.output $work/out-sqlite3.csv' '$db' '.read $work/export-$size.sql'"
