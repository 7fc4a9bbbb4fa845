#!/usr/bin/env bash
# Builds the Debian package from build/, installs it on this machine and checks what it put in
# place: the desktop file, the AppStream metainfo, the manual page, the user guide, the
# edition's language file, and the installed dovev-cli reading the installed sample
# catalogues. Run as root after scripts/build.sh.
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
# The user guide the About window names, where the installed programs find it.
test -s /usr/share/doc/dovev/README.md
test -s /usr/lib/dovev/../../share/doc/dovev/README.md
# The edition's language file beside the programs; the Russian one starts without a word.
test -s /usr/lib/dovev/KLV.LNG
if cmp -s /usr/lib/dovev/KLV.LNG /usr/share/dovev/lang/ru/KLV.LNG; then
  [ "$(dovev-cli translate Выход 2>&1)" = "Выход" ]
  echo "Russian edition: KLV.LNG loads quietly"
fi
for edition in /usr/share/dovev/catalogue /usr/share/dovev/catalogue-en; do
  [ -d "$edition" ] || continue
  count=$(find "$edition" -name '*.EQN' | wc -l)
  find "$edition" -name '*.EQN' -print0 | xargs -0 dovev-cli check >/dev/null
  echo "dovev-cli check: $count systems of $edition read"
done
dovev-cli list /usr/share/dovev/catalogue >/dev/null
