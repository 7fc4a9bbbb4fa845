#!/usr/bin/env bash
# Builds DOVEV and starts it on a copy of the bundled sample catalogue. The
# copy lives outside the source tree (the program writes its settings and
# the solver's configuration into the catalogue root) and is reused later.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
if [ -x build/bin/dovev ]; then
  # The same start as the installed desktop launcher: the user's catalogue, made from the
  # sample catalogue of the edition in use on the first run.
  DOVEV_PROGRAM_DIR="$(pwd)/build/bin" DOVEV_SHARE_DIR="$(pwd)/resources" \
    exec resources/desktop/dovev-desktop
fi
# Built without windows: check the sample catalogue instead.
find resources/catalogue -name '*.EQN' -print0 | sort -z | xargs -0 build/bin/dovev-cli check
