#!/usr/bin/env bash
# Builds DOVEV and starts it on a copy of the bundled sample catalogue. The
# copy lives outside the source tree (the program writes its settings and
# the solver's configuration into the catalogue root) and is reused later.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
repo=$(pwd)
# The catalogue comes in the language of the program's texts: the English
# edition when the English language file sits beside the executable.
edition=catalogue
if [ -f build/bin/KLV.LNG ]; then
  edition=catalogue-en
fi
catalogue="${DOVEV_CATALOGUE:-${XDG_DATA_HOME:-$HOME/.local/share}/dovev/$edition}"
if [ ! -d "$catalogue" ]; then
  mkdir -p "$(dirname "$catalogue")"
  cp -r "resources/$edition" "$catalogue"
  echo "Sample catalogue copied to $catalogue"
fi
cd "$catalogue"
if [ -x "$repo/build/bin/dovev" ]; then
  exec "$repo/build/bin/dovev"
fi
find . -name '*.EQN' -print0 | sort -z | xargs -0 "$repo/build/bin/dovev-cli" check
