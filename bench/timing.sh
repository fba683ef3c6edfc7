# Sourced by the comparison scripts: runs two commands in turn and prints the medians.
# Expects $work (a scratch folder that exists) and $runs (the number of counted pairs).
# GNU time (/usr/bin/time), when installed, gives the peak memory.
# shellcheck shell=bash
: "${work:?}" "${runs:?}"

timer=()
[[ -x /usr/bin/time ]] && timer=(/usr/bin/time -f "%M" -o "$work/time.out")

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
