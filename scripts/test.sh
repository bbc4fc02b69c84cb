#!/usr/bin/env bash
# Installs what Zelko needs, builds everything, starts a throw-away PostgreSQL
# on 127.0.0.1 and runs the whole test suite on SQLite and on PostgreSQL.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler cache hits across checkouts in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
bash scripts/install-deps.sh
BUILD=${ZELKO_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
ZELKO_TEST_PG=$(bash scripts/pg-test-server.sh start)
export ZELKO_TEST_PG
trap 'bash scripts/pg-test-server.sh stop' EXIT
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)"
# The Debian package, installed into a throw-away root and started there.
bash scripts/check-package.sh "$BUILD"
