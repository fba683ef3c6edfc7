#!/usr/bin/env bash
# Start to visible main window: the program on a database against a bare Qt window (a main
# window with an empty table and nothing else, quillon-bare-window), on the same X display.
#
#   DISPLAY=:NN bench/window.sh DATABASE [--user LOGIN] [--runs N] [--build DIR] [--program P]
#
# --program runs another build of the program as A (to compare with an older one); the bare
# window always comes from DIR.
#
# Each run starts one program and polls the display (xdotool, about every 5 ms) until a
# window with its title is viewable, that is mapped with all its parents (what xdotool's
# --onlyvisible tests); the time from the start to that moment is the run's. Then the program
# is ended. Runs go A B A B ..., one warm-up each; printed are the medians and the median of
# the ratio A/B taken pair by pair. The program runs with a settings folder of its own (mail
# set to system mail, so no reminder stands before the window) and logs in by name.
set -euo pipefail

database="" user="user01" runs=7 build="build/bench" program=""
while [[ $# -gt 0 ]]; do
    case "$1" in
    --user) user="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --program) program="$2"; shift 2 ;;
    *) database="$1"; shift ;;
    esac
done
: "${database:?usage: bench/window.sh DATABASE [--user LOGIN] [--runs N] [--build DIR] [--program P]}"
: "${DISPLAY:?an X display, such as an Xvfb}"

program="${program:-$build/src/quillon}"
bare="$build/bench/quillon-bare-window"
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
mkdir -p "$config/QuillonProject"
# The mail record: its size (8) and the method (1, the system's mail), little-endian.
printf '[Settings]\nmail=@ByteArray(\\x8\\0\\0\\0\\x1\\0\\0\\0)\nsystray=0\n' \
    >"$config/QuillonProject/Quillon.conf"

# The window's title: "<database's short name> - Quillon".
name=$(basename "$database")
title="^${name} - Quillon\$"
bare_title="bare window $$"

# Prints the seconds from the start of the command to its window being viewable.
visible() {
    local pattern="$1" start end pid
    shift
    start=$EPOCHREALTIME
    XDG_CONFIG_HOME="$config" "$@" >/dev/null 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "the program ended before its window showed: $*" >&2
            return 1
        fi
    done
    end=$EPOCHREALTIME
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

a=(visible "$title" "$program" "$database" "-autologin=$user")
b=(visible "^$bare_title\$" "$bare" "$bare_title")
"${a[@]}" >/dev/null
"${b[@]}" >/dev/null
ta=() tb=() ratio=()
for ((i = 0; i < runs; i++)); do
    x=$("${a[@]}")
    y=$("${b[@]}")
    ta+=("$x") tb+=("$y")
    ratio+=("$(awk -v x="$x" -v y="$y" 'BEGIN { printf "%.2f", x / y }')")
done
printf 'window   A: %s %s -autologin=%s\n         B: %s\n' "$program" "$database" "$user" "$bare"
printf '         start to visible s   A %s  B %s  A/B %s (medians of %d pairs)\n' \
    "$(printf '%s\n' "${ta[@]}" | median)" "$(printf '%s\n' "${tb[@]}" | median)" \
    "$(printf '%s\n' "${ratio[@]}" | median)" "$runs"
