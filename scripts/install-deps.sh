#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Zelko needs.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
PKGS=(
  build-essential cmake ninja-build ccache pkg-config git file
  qt6-translations-l10n
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  qt6-charts-dev qt6-webengine-dev qt6-tools-dev qt6-l10n-tools libqt6svg6
  libgl1-mesa-dev libxkbcommon-dev
  libminizip-dev libfreexl-dev libxlsxwriter-dev zlib1g-dev libsodium-dev
  unixodbc-dev tdsodbc
  postgresql postgresql-contrib openssl
  fonts-noto-cjk xvfb xauth x11-apps imagemagick
  openbox xdotool x11-utils sqlite3
  fonts-arphic-uming fonts-wqy-microhei poppler-utils
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
