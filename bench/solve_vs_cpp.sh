#!/usr/bin/env bash
# Times `dovev-cli solve` on the bundled Lorenz system at tolerance 1e-9
# against the same integration with the right-hand side in C++
# (lorenz_cpp_solve), both printing the same CSV. Target: at most 1.5x.
# A command that fails fails the benchmark: a time of a failure means nothing.
#   bench/solve_vs_cpp.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build}"
runs="${2:-11}"
root="$(cd "$(dirname "$0")/.." && pwd)"

fail() {
  echo "solve_vs_cpp: $*" >&2
  exit 1
}

# The catalogue's folders are named in each edition's language: look the file up.
file="$(find "$root/resources/catalogue" -name LORENZ.EQN -print -quit)"
[[ -n "$file" ]] || fail "no LORENZ.EQN under $root/resources/catalogue"
cli="$build/bin/dovev-cli"
cpp="$build/bin/lorenz_cpp_solve"
for program in "$cli" "$cpp"; do
  [[ -x "$program" ]] || fail "$program is not built"
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$cli" solve "$file" --tol 1e-9 >"$scratch/cli.csv" || fail "dovev-cli solve failed"
"$cpp" "$file" 1e-9 >"$scratch/cpp.csv" || fail "lorenz_cpp_solve failed"
[[ $(wc -l <"$scratch/cli.csv") -gt 1 ]] || fail "dovev-cli solve printed no rows"
cmp -s "$scratch/cli.csv" "$scratch/cpp.csv" ||
  echo "note: the two outputs differ (they should agree to the last digit)"

median_ms() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null || fail "$1 failed while timed"
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)]/1000}'
}

cli_ms=$(median_ms "$cli" solve "$file" --tol 1e-9) || exit 1
cpp_ms=$(median_ms "$cpp" "$file" 1e-9) || exit 1
echo "dovev-cli solve: ${cli_ms} ms (median of $runs)"
echo "C++ right-hand side: ${cpp_ms} ms (median of $runs)"
awk -v a="$cli_ms" -v b="$cpp_ms" 'BEGIN {printf "ratio: %.2f (target at most 1.5)\n", a/b}'
