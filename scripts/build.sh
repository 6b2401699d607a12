#!/usr/bin/env bash
# Installs what is missing, configures and builds into build/ (or $QV_BUILD_DIR), with
# $QV_JOBS parallel jobs (default: the number of cores).
#   build.sh           the program and its working folder only
#   build.sh --tests   also the test suite and the benchmarks
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tests=OFF
if [ "${1:-}" = --tests ]; then
  tests=ON
  "$here/scripts/install-deps.sh" --tests
else
  "$here/scripts/install-deps.sh"
fi
build=${QV_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=${QV_BUILD_TYPE:-RelWithDebInfo} -DQV_BUILD_TESTS=$tests
cmake --build "$build" -j"${QV_JOBS:-$(nproc)}"
