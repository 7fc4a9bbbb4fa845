#!/usr/bin/env bash
# Installs the Debian packages DOVEV builds and tests with, when any is missing.
set -euo pipefail

packages=(cmake make g++ qt6-base-dev qt6-svg-dev libgtest-dev libgmock-dev libbenchmark-dev libsundials-dev libeigen3-dev
  desktop-file-utils appstream dpkg-dev qt6-translations-l10n ccache python3)
if [ "${DOVEV_WITH_XVFB:-0}" = 1 ]; then
  packages+=(xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${missing[@]}"
fi
