#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it into a throw-away
# root and tries the installed program there: --version, --help, and a first
# start in a fresh user home (settings, database and administrator made in
# ~/.local/share/zelko), then the program itself, offscreen, for a few seconds.
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
(cd "$BUILD" && cpack -G DEB -B "$WORK/pkg" >/dev/null)
DEB=$(ls "$WORK"/pkg/zelko_*.deb)
echo "package: $(basename "$DEB")"
dpkg-deb --field "$DEB" Depends | grep -q libqt6sql6-sqlite
# The signature check of updates needs libsodium at run time.
dpkg-deb --field "$DEB" Depends | grep -q libsodium23
mkdir "$WORK/root" "$WORK/user"
dpkg-deb -x "$DEB" "$WORK/root"
Z="$WORK/root/usr/bin/Zelko"
for f in usr/bin/Update usr/bin/velreport-render usr/share/zelko/help/index.html \
         usr/share/applications/zelko.desktop usr/share/icons/hicolor/scalable/apps/zelko.svg; do
  test -e "$WORK/root/$f" || { echo "missing in the package: $f" >&2; exit 1; }
done
find "$WORK/root/usr/lib" -name "libVelReport.so.*" | grep -q . || { echo "missing in the package: libVelReport.so" >&2; exit 1; }
"$Z" --version | grep -q "^Zelko "
"$Z" --help | grep -q -- "--home"
export HOME="$WORK/user" XDG_DATA_HOME="$WORK/user/.local/share" QT_QPA_PLATFORM=offscreen
unset ZELKO_HOME
echo "s3cret" | "$Z" --init-sqlite --create-admin >/dev/null 2>&1
test -f "$WORK/user/.local/share/zelko/zelko.db" || { echo "no database in the user's folder" >&2; exit 1; }
rc=0
timeout 8 "$Z" >"$WORK/run.log" 2>&1 || rc=$?
if [ "$rc" != 124 ]; then
  echo "the installed program ended with $rc:" >&2
  cat "$WORK/run.log" >&2
  exit 1
fi
echo "package check passed"
