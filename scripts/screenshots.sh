#!/usr/bin/env bash
# Makes the user guide's screenshots of every window, in Russian and in English, under a
# virtual display: docs/<window>.png and docs/<window>-en.png. Needs a build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
DOVEV_WITH_XVFB=1 bash scripts/deps.sh
tour=build/tools/dovev-tour
[ -x "$tour" ] || cmake --build build -j2 --target dovev-tour
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shoot() {  # EDITION-DIR SUFFIX SUBDIR SYSTEM [LANGFILE]
  local catalogue="$work/catalogue$2" out="$work/shots$2"
  cp -R "$1" "$catalogue"
  mkdir -p "$out"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$tour" "$catalogue" "$out" "$3" "$4" "${5:-}"
  for picture in "$out"/*.png; do
    cp "$picture" "docs/$(basename "$picture" .png)$2.png"
  done
}
shoot resources/catalogue "" "${DOVEV_TOUR_DIR_RU:-Хаотические системы}" "${DOVEV_TOUR_SYSTEM:-LORENZ}" \
  "$(pwd)/resources/lang/ru/KLV.LNG"
if [ -d resources/catalogue-en ]; then
  shoot resources/catalogue-en -en "${DOVEV_TOUR_DIR_EN:-Chaotic flows}" "${DOVEV_TOUR_SYSTEM:-LORENZ}" \
    "$(pwd)/resources/lang/en/KLV.LNG"
fi
ls docs
