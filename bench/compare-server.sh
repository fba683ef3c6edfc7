#!/usr/bin/env bash
# Measures the defect list refresh and the CSV export on a PostgreSQL server against psql
# running the same queries on the same database, side by side, several runs each in turn.
#
#   bench/compare-server.sh [SIZE] [--runs N] [--keep]
#
# SIZE: the number of defects (default 100000). The file is generated once into $BENCH_DIR
# (default ${TMPDIR:-/tmp}/quillon-bench) and reused; each run copies it with quillon-admin
# migrate into a new server database "bench_SIZE_PID", dropped at the end unless --keep.
# The server: $QUILLON_TEST_PGHOST and $QUILLON_TEST_PGUSER when set (the tests' server),
# else libpq's own PGHOST, PGPORT, PGUSER. Needs a Release build in $BUILD_DIR (default
# build/bench under the repository) with the targets quillon-bench and quillon-admin, psql,
# createdb and dropdb (from $QUILLON_TEST_PGBIN or the PATH) and GNU time (/usr/bin/time).
set -euo pipefail

size=100000
runs=5
keep=no
while [[ $# -gt 0 ]]; do
    case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --keep) keep=yes; shift ;;
    -h | --help) sed -n '2,14p' "$0"; exit 0 ;;
    *) size="$1"; shift ;;
    esac
done
[[ "$size" =~ ^[1-9][0-9]*$ && "$runs" =~ ^[1-9][0-9]*$ ]] ||
    { echo "usage: $0 [SIZE] [--runs N] [--keep]" >&2; exit 2; }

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
pgbin="${QUILLON_TEST_PGBIN:+$QUILLON_TEST_PGBIN/}"
for tool in psql createdb dropdb; do
    command -v "$pgbin$tool" >/dev/null ||
        { echo "PostgreSQL's $tool is needed (Debian: postgresql-client)" >&2; exit 1; }
done

# libpq's connection options, for the server programs and in the address alike.
[[ -n "${QUILLON_TEST_PGHOST:-}" ]] && export PGHOST="$QUILLON_TEST_PGHOST"
[[ -n "${QUILLON_TEST_PGUSER:-}" ]] && export PGUSER="$QUILLON_TEST_PGUSER"
options=()
[[ -n "${PGHOST:-}" ]] && options+=("host=$PGHOST")
[[ -n "${PGPORT:-}" ]] && options+=("port=$PGPORT")
[[ -n "${PGUSER:-}" ]] && options+=("user=$PGUSER")
name="bench_${size}_$$"
address="postgresql:///$name"
[[ ${#options[@]} -gt 0 ]] && address+="?$(IFS='&'; echo "${options[*]}")"

mkdir -p "$work"
# shellcheck source-path=SCRIPTDIR source=timing.sh
source "$repo/bench/timing.sh"
file="$work/defects-$size.quil"
if [[ ! -f "$file" ]]; then
    # Generated under another name first, so that an interrupted run leaves no half file.
    rm -f "$file.new"
    "$bench" generate "$file.new" --defects "$size" >/dev/null
    mv "$file.new" "$file"
fi

"${pgbin}createdb" "$name"
if [[ "$keep" == no ]]; then
    trap '"${pgbin}dropdb" --if-exists "$name"' EXIT
else
    echo "keeping the server database: $address"
fi
"$admin" migrate "$file" "$address" >/dev/null
# Statistics and the visibility map as a compaction leaves them, so that the server's own
# background work does not start in the middle of the measures.
"${pgbin}psql" -X -q -d "$address" -c 'VACUUM (ANALYZE)'
"$bench" query "$address" --user "$user" >"$work/list-server-$size.sql"
"$bench" query "$address" --user "$user" --export-query >"$work/export-server-$size.sql"

echo "server database: $address (from $file, $size defects), user $user, $runs runs each"
compare refresh "'$bench' refresh '$address' --user $user" \
    "'${pgbin}psql' -X -q -At -o /dev/null -d '$address' -f '$work/list-server-$size.sql'"
compare export "'$admin' export '$address' '$work/out-quillon-server.csv' --user $user" \
    "'${pgbin}psql' -X -q --csv -o '$work/out-psql.csv' -d '$address' -f '$work/export-server-$size.sql'"
