#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the whole test suite headless with
# $QV_JOBS parallel jobs (default: the number of cores).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh" --tests
build=${QV_BUILD_DIR:-$here/build}
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"${QV_JOBS:-$(nproc)}"
