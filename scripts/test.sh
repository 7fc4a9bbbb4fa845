#!/usr/bin/env bash
# Builds DOVEV and runs the whole test suite (no display needed). Arguments go to the
# configure step, e.g. -DDOVEV_WERROR=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j2
