#!/usr/bin/env bash
# Configures and builds DOVEV into build/ (two jobs: a small machine stays usable).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build build -j2
