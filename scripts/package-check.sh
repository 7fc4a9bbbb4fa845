#!/usr/bin/env bash
# Builds the Debian package from build/, installs it on this machine and checks what it put in
# place: the desktop file, the AppStream metainfo, the manual page, and the installed
# dovev-cli reading the installed sample catalogues. Run as root after scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
rm -f build/dovev_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/dovev_*.deb)
export DEBIAN_FRONTEND=noninteractive
apt-get install -y "./$deb" >/dev/null
echo "Installed $deb"

desktop-file-validate /usr/share/applications/org.dovev.dovev.desktop
appstreamcli validate --no-net --pedantic /usr/share/metainfo/org.dovev.dovev.metainfo.xml
test -s /usr/share/icons/hicolor/scalable/apps/org.dovev.dovev.svg
test -s /usr/share/icons/hicolor/48x48/apps/org.dovev.dovev.png
test -s /usr/share/man/man1/dovev-cli.1
test -x /usr/bin/dovev-desktop
for edition in /usr/share/dovev/catalogue /usr/share/dovev/catalogue-en; do
  [ -d "$edition" ] || continue
  count=$(find "$edition" -name '*.EQN' | wc -l)
  find "$edition" -name '*.EQN' -print0 | xargs -0 dovev-cli check >/dev/null
  echo "dovev-cli check: $count systems of $edition read"
done
dovev-cli list /usr/share/dovev/catalogue >/dev/null
