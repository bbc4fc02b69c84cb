#!/usr/bin/env bash
# Installs what Zelko needs, builds it and starts it on the embedded SQLite
# database. The program folder is $ZELKO_HOME (default ~/zelko); a setting.ini
# naming SQLite is created there when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler cache hits across checkouts in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Zelko -j"$(nproc)"
HOME_DIR=${ZELKO_HOME:-$HOME/zelko}
mkdir -p "$HOME_DIR"
exec ./build/Zelko --home "$HOME_DIR" --init-sqlite "$@"
