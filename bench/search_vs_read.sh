#!/bin/sh
# Times dovev-cli search on a large synthetic catalogue against a plain read
# of the same files, and prints the ratios.
#   bench/search_vs_read.sh BUILD_DIR [ROOT] [COUNT] [RUNS]
# ROOT defaults to /tmp/dovev-catalogue-COUNT (written once by make_catalogue),
# COUNT to 100000, RUNS (the best of which counts) to 5.
set -eu

build=${1:?usage: search_vs_read.sh BUILD_DIR [ROOT] [COUNT] [RUNS]}
count=${3:-100000}
root=${2:-/tmp/dovev-catalogue-$count}
runs=${4:-5}
cli=$build/bin/dovev-cli

if [ ! -d "$root" ]; then
    echo "writing $count systems to $root"
    "$build/bin/make_catalogue" "$root" "$count"
fi

# The best of $runs wall-clock times of a command, in milliseconds.
best_ms() {
    best=
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        ms=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
        i=$((i + 1))
    done
    echo "$best"
}

plain_read() { find "$root" -name '*.EQN' -exec cat {} + ; }

read_ms=$(best_ms plain_read)
echo "plain read (find -exec cat): ${read_ms} ms"
for where in "5:7:маят" "7:4:3" "9:0:yes" "10:2:2"; do
    ms=$(best_ms "$cli" search "$root" --where "$where")
    ratio=$(awk -v a="$ms" -v b="$read_ms" 'BEGIN { printf "%.2f", a / b }')
    echo "search --where $where: ${ms} ms, ratio ${ratio}"
done
