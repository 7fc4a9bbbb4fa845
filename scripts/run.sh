#!/usr/bin/env bash
# Builds DOVEV and starts it on a copy of the bundled sample catalogue. The
# copy lives outside the source tree (the program writes its settings and
# the solver's configuration into the catalogue root) and is reused later.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
repo=$(pwd)
catalogue="${DOVEV_CATALOGUE:-${XDG_DATA_HOME:-$HOME/.local/share}/dovev/catalogue}"
if [ ! -d "$catalogue" ]; then
  mkdir -p "$(dirname "$catalogue")"
  cp -r resources/catalogue "$catalogue"
  echo "Sample catalogue copied to $catalogue"
fi
cd "$catalogue"
if [ -x "$repo/build/bin/dovev" ]; then
  exec "$repo/build/bin/dovev"
fi
find . -name '*.EQN' -print0 | sort -z | xargs -0 "$repo/build/bin/dovev-cli" check
