#!/usr/bin/env bash
# Installs what is missing, builds the program and its working folder (not the tests) with
# $QV_JOBS parallel jobs (default: the number of cores) and starts Quorvel in it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
build=${QV_BUILD_DIR:-$here/build}
workdir="$build/workdir"
# Fill the sample message archive when it is missing or older than the current hour.
if [ -x "$workdir/QV_broadcast" ]; then
  (cd "$workdir" && ./QV_broadcast --if-stale)
fi
cd "$workdir"
exec ./Quorvel "$@"
