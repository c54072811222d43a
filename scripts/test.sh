#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once on the database
# file, then once more on a throwaway PostgreSQL cluster of its own, which is
# stopped and removed whatever happens.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
root=$(pwd)
cd "${KORVAN_BUILD:-build}"
echo "== tests on the database file"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

cluster=$(mktemp -u /tmp/korvan-pg.XXXXXX)
trap '"$root/scripts/pgcluster.sh" stop "$cluster"' EXIT
conninfo=$("$root/scripts/pgcluster.sh" start "$cluster")
echo "== tests on the PostgreSQL server ($conninfo)"
KORVAN_TEST_SERVER="$conninfo" QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
