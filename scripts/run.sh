#!/usr/bin/env bash
# Installs what is missing, builds the program and its working folder (not the tests) with
# $QV_JOBS parallel jobs (default: the number of cores) and starts Quorvel in it.
set -euo pipefail
# Quorvel opens windows: without a graphical session it could only fail once it starts, so
# say so before anything is installed or built.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set): Quorvel is a desktop" \
    "program; run this command in a terminal of a desktop session, or over ssh with X forwarding (ssh -X)" >&2
  exit 1
fi
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
build=${QV_BUILD_DIR:-$here/build}
workdir="$build/workdir"
# Fill the sample message archive when it is missing or older than the current hour and, as an
# installation would, give a new working folder the download configuration and period
# selection of a first start (never replacing them, nor a link of their name), so the first
# window can run at once. A file that cannot be written is reported and the window starts
# without it; a failure to fill the archive (status 3: a full disk, a folder that cannot be
# written) stops here. When archive/ holds what QV_broadcast did not write (the user's
# recordings, directly or through a link), is a file, or is a link that leads nowhere (a disk
# of recordings that is not there), QV_broadcast refuses it with its line and status 1, and
# Quorvel starts all the same, on whatever archive it is set to.
if [ -x "$workdir/QV_broadcast" ]; then
  status=0
  (cd "$workdir" && ./QV_broadcast --if-stale --first-start) || status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 1 ] || exit "$status"
fi
cd "$workdir"
exec ./Quorvel "$@"
