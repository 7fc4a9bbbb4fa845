#!/usr/bin/env bash
# How often the error printed beside the largest Lyapunov exponent holds: `lyapunov --spectrum`
# over RUNS transients (--skip 1000, 1001, ...) of --time 1000 on the bundled Lorenz, Rössler
# and Chen systems, each estimate checked against the value of long independent runs (Lorenz
# 0.9062, Rössler 0.0719, Chen 2.0260). Prints, per system, the runs whose interval
# EXPONENT ± ERROR holds the reference and the largest miss in errors.
#   bench/spectrum_coverage.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build}"
runs="${2:-20}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="$build/bin/dovev-cli"
[[ -x "$cli" ]] || {
  echo "spectrum_coverage: $cli is not built" >&2
  exit 1
}

for entry in LORENZ:0.9062 ROSSLER:0.0719 CHEN:2.0260; do
  name="${entry%%:*}"
  reference="${entry#*:}"
  file="$(find "$root/resources/catalogue" -name "$name.EQN" -print -quit)"
  [[ -n "$file" ]] || {
    echo "spectrum_coverage: no $name.EQN" >&2
    exit 1
  }
  for ((i = 0; i < runs; i++)); do
    "$cli" lyapunov "$file" --spectrum --skip $((1000 + i)) --time 1000 | awk -F'\t' '$1 == 1'
  done | awk -F'\t' -v name="$name" -v ref="$reference" -v runs="$runs" '
    {
      miss = ($2 - ref) / $3
      if (miss < 0) miss = -miss
      if (miss <= 1) held++
      if (miss > worst) worst = miss
      error += $3
    }
    END {
      printf "%s\tlambda1 within its error in %d of %d runs\tlargest |estimate - %s| / error %.2f\tmean error %.4f\n",
        name, held, runs, ref, worst, error / runs
    }'
done
