#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests of the server engine.
#
#   source tools/test-server.sh          start it for this shell; it stops when the shell ends
#                                        (or at once with quillon_test_server_stop)
#   bash tools/test-server.sh CMD ARG... run CMD with the server, then stop it; CMD's status
#
# The server lives in a new temporary folder: initdb with the superuser role "quillon" and
# trust authentication (except for a role quillon_password, which must give a password), no TCP listener, its Unix socket in that folder, fsync off. When run
# as root, the server runs as the postgres system user (it refuses root). It exports
#   QUILLON_TEST_PGHOST  the socket folder (libpq's host for a Unix socket)
#   QUILLON_TEST_PGUSER  quillon
#   QUILLON_TEST_PGBIN   the folder of the server's programs (psql, createdb, pg_dump ...)
# and removes the folder when it stops, also after a failure. Without the server's programs
# (Debian: apt-get install postgresql) it fails: the tests of the server engine are never
# skipped quietly. QUILLON_PG_BINDIR chooses the programs' folder.

quillon_test_server_fail() {
    echo "test-server: $*" >&2
    [ -n "${_QUILLON_TEST_PGDIR:-}" ] && [ -f "$_QUILLON_TEST_PGDIR/server.log" ] &&
        sed 's/^/test-server: log: /' "$_QUILLON_TEST_PGDIR/server.log" >&2
    quillon_test_server_stop
    return 1
}

# Runs a server program as the server's owner: postgres when we are root, else ourselves.
# From / so that the postgres user needs no access to the current folder.
quillon_test_server_run() {
    if [ "$(id -u)" -eq 0 ]; then
        (cd / && runuser -u postgres -- "$@")
    else
        (cd / && "$@")
    fi
}

quillon_test_server_stop() {
    local dir=${_QUILLON_TEST_PGDIR:-}
    [ -n "$dir" ] || return 0
    if [ -f "$dir/data/postmaster.pid" ]; then
        # Immediate: the data is thrown away anyway.
        quillon_test_server_run "$_QUILLON_TEST_PGBIN/pg_ctl" -D "$dir/data" -m immediate -w \
            stop >/dev/null 2>&1 ||
            echo "test-server: could not stop the server in $dir" >&2
    fi
    rm -rf -- "$dir"
    unset _QUILLON_TEST_PGDIR _QUILLON_TEST_PGBIN QUILLON_TEST_PGHOST QUILLON_TEST_PGUSER \
        QUILLON_TEST_PGBIN
    return 0
}

# Stops the server when the shell ends, after whatever the shell already did at its end.
quillon_test_server_trap() {
    local previous
    local -a words
    previous=$(trap -p EXIT)
    if [ -n "$previous" ]; then
        eval "words=($previous)" # trap -- 'command' EXIT
        previous="${words[2]}; "
    fi
    case "$previous" in
    *quillon_test_server_stop*) ;;
    *) trap -- "${previous}quillon_test_server_stop" EXIT ;;
    esac
    # A script killed by a signal runs no EXIT trap unless the signal ends it through exit.
    # An interactive shell keeps its own handling of Ctrl+C.
    if [[ $- != *i* ]]; then
        trap 'exit 129' HUP
        trap 'exit 130' INT
        trap 'exit 143' TERM
    fi
}

quillon_test_server_find_bin() {
    local bin=${QUILLON_PG_BINDIR:-}
    if [ -z "$bin" ]; then
        # The newest installed version.
        bin=$(printf '%s\n' /usr/lib/postgresql/*/bin | grep -v '\*' | sort -V | tail -n 1 || true)
    fi
    if [ -z "$bin" ] && command -v initdb >/dev/null 2>&1; then
        bin=$(dirname "$(command -v initdb)")
    fi
    if [ -z "$bin" ] || [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ] ||
        [ ! -x "$bin/psql" ]; then
        echo "test-server: no PostgreSQL server programs (initdb, pg_ctl, psql) found under" \
            "/usr/lib/postgresql/*/bin${QUILLON_PG_BINDIR:+ or in $QUILLON_PG_BINDIR};" \
            "install the Debian package postgresql (tools/install-deps.sh)" >&2
        return 1
    fi
    echo "$bin"
}

quillon_test_server_start() {
    if [ -n "${_QUILLON_TEST_PGDIR:-}" ] && [ -d "$_QUILLON_TEST_PGDIR" ]; then
        echo "test-server: already running in $_QUILLON_TEST_PGDIR" >&2
        return 0
    fi
    local bin dir
    bin=$(quillon_test_server_find_bin) || return 1
    dir=$(mktemp -d "${TMPDIR:-/tmp}/quillon-pg.XXXXXX") || return 1
    _QUILLON_TEST_PGDIR=$dir
    _QUILLON_TEST_PGBIN=$bin
    quillon_test_server_trap
    if [ "$(id -u)" -eq 0 ]; then
        id postgres >/dev/null 2>&1 ||
            { quillon_test_server_fail "the server refuses root, and there is no postgres user"; return 1; }
        chown postgres: "$dir" || { quillon_test_server_fail "cannot hand $dir to postgres"; return 1; }
    fi
    # The socket folder must be reachable by the tests' user; the data folder stays private.
    chmod 755 "$dir"
    # UTF-8 with a Unicode character type: lower() and ILIKE ignore case beyond ASCII.
    if ! quillon_test_server_run "$bin/initdb" -D "$dir/data" -U quillon -A trust -E UTF8 \
        --locale=C.UTF-8 --no-sync >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        quillon_test_server_fail "initdb failed"
        return 1
    fi
    # One role must give a password, so the tests can reach the password question; first
    # match wins in pg_hba.conf, so its line goes before the trust lines.
    sed -i '1i local all quillon_password scram-sha-256' "$dir/data/pg_hba.conf"
    if [ "$(id -u)" -eq 0 ]; then
        touch "$dir/server.log" && chown postgres: "$dir/server.log"
    fi
    if ! quillon_test_server_run "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off" \
        -o "-c synchronous_commit=off -c full_page_writes=off -c shared_buffers=16MB" \
        start >/dev/null; then
        quillon_test_server_fail "the server did not start"
        return 1
    fi
    if ! "$bin/psql" -h "$dir" -U quillon -d postgres -X -q -A -t -c 'SELECT 1' >/dev/null; then
        quillon_test_server_fail "the server does not accept connections on $dir"
        return 1
    fi
    export QUILLON_TEST_PGHOST=$dir
    export QUILLON_TEST_PGUSER=quillon
    export QUILLON_TEST_PGBIN=$bin
    echo "test-server: PostgreSQL $("$bin/pg_ctl" --version | awk '{print $3}') on socket" \
        "folder $dir (user quillon)" >&2
}

if [[ "${BASH_SOURCE[0]}" != "$0" ]]; then
    quillon_test_server_start
else
    set -euo pipefail
    if [ $# -eq 0 ]; then
        echo "usage: source tools/test-server.sh   or   bash tools/test-server.sh COMMAND [ARG...]" >&2
        exit 2
    fi
    quillon_test_server_start
    status=0
    "$@" || status=$?
    exit "$status"
fi
