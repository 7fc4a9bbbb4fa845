#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 20).
# A target that finds a crash, a hang or a broken round trip fails the run;
# its input is left in fuzz/findings/ for a regression test.
set -euo pipefail
seconds="${1:-20}"
cd "$(dirname "$0")/.."
root=$(pwd)

need=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${need[@]}"
fi

cmake -S . -B build-fuzz -DDOVEV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j2 --target fuzz_all

# Seeds: the sample catalogue, the shared corpus of foreign files, and the
# small hand-made files under fuzz/seeds/<target>.
seeds_for() {
  case "$1" in
    fuzz_eqn_roundtrip) echo "$root/resources/catalogue" ;;
    fuzz_ode_import) echo "$root/../shared/corpus/ode" ;;
    fuzz_ds_import) echo "$root/../shared/corpus/ds" ;;
    fuzz_lang) echo "$root/resources/lang" ;;
  esac
}

mkdir -p fuzz/findings
status=0
for target in build-fuzz/bin/fuzz_*; do
  name=$(basename "$target")
  work="fuzz/corpus-$name"
  mkdir -p "$work"
  dirs=("$work")
  [ -d "fuzz/seeds/$name" ] && dirs+=("fuzz/seeds/$name")
  extra=$(seeds_for "$name" || true)
  if [ -n "$extra" ] && [ -d "$extra" ]; then
    # libFuzzer reads seed folders flatly: gather nested files once.
    flat="fuzz/corpus-$name-seeds"
    mkdir -p "$flat"
    find "$extra" -type f -size -1M -print0 | while IFS= read -r -d '' f; do
      cp -f "$f" "$flat/$(printf '%s' "$f" | md5sum | cut -c1-16)"
    done
    dirs+=("$flat")
  fi
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="fuzz/findings/$name-" -print_final_stats=1 "${dirs[@]}" </dev/null \
      >"fuzz/findings/$name.log" 2>&1; then
    echo "!! $name found a problem:"; tail -40 "fuzz/findings/$name.log"; status=1
  else
    grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "fuzz/findings/$name.log" | tail -2
  fi
done
exit $status
