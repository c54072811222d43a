#!/usr/bin/env bash
# Configures and builds into build/ (or $KORVAN_BUILD).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVAN_BUILD:-build}"
# ccache, when the machine has it, shares compiled objects between checkouts of the project.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
fi
cmake -S . -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
