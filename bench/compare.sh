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
admin="$build/src/admin/quillon-admin"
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
mkdir -p "$work"
# shellcheck source-path=SCRIPTDIR source=timing.sh
source "$repo/bench/timing.sh"
db="$work/defects-$size.quil"
if [[ ! -f "$db" ]]; then
    # Generated under another name first, so that an interrupted run leaves no half file.
    rm -f "$db.new"
    "$bench" generate "$db.new" --defects "$size" >/dev/null
    mv "$db.new" "$db"
fi
"$bench" query "$db" --user "$user" >"$work/list-$size.sql"
"$bench" query "$db" --user "$user" --export-query >"$work/export-$size.sql"

echo "database: $db ($size defects), user $user, $runs runs each"
compare refresh "'$bench' refresh '$db' --user $user" \
    "sqlite3 -cmd '.output /dev/null' '$db' '.read $work/list-$size.sql'"
compare export "'$admin' export '$db' '$work/out-quillon.csv' --user $user" \
    "sqlite3 -csv -header -cmd '.output $work/out-sqlite3.csv' '$db' '.read $work/export-$size.sql'"
