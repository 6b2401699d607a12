#!/usr/bin/env bash
# The run command without a graphical session: one line that says Quorvel is a desktop
# program and how to start it, a failure status, and nothing installed, built or started.
# With DISPLAY or WAYLAND_DISPLAY it goes on as before. apt-get, dpkg-query, cmake and the
# program are stand-ins that record their calls. QV_broadcast's refusal of archive/ (status 1)
# lets Quorvel start; its failure to write (status 3) stops the command before Quorvel.
set -u
script=${1:?path of run.sh}
. "$(dirname "$0")/checks.sh"

# run_case <environment assignments...>: runs run.sh with a PATH of stand-ins only; leaves
# its status in $status, its output in $scratch/out and the calls in $scratch/log. With
# $broadcast set, the working folder holds a QV_broadcast that records its call, prints
# "QV_broadcast: <$broadcast>" on standard error and ends with status $broadcast.
run_case() {
  local bin=$scratch/bin build=$scratch/build
  rm -rf "$bin" "$build" "$scratch/log"; mkdir -p "$bin" "$build/workdir"; : >"$scratch/log"
  for tool in bash env dirname grep nproc; do ln -s "$(command -v $tool)" "$bin/$tool"; done
  for tool in apt-get sudo dpkg-query cmake id "$build/workdir/Quorvel"; do
    # Each records its call; dpkg-query finds every package installed.
    printf '#!%s\necho "%s $*" >>"%s"\nprintf "install ok installed"\n' "$(command -v bash)" \
      "$(basename "$tool")" "$scratch/log" >"$bin/$(basename "$tool")"
    [ "$tool" = "$(basename "$tool")" ] || mv "$bin/Quorvel" "$tool"
  done
  if [ -n "${broadcast:-}" ]; then
    printf '#!%s\necho "QV_broadcast $*" >>"%s"\necho "QV_broadcast: %s" >&2\nexit %s\n' \
      "$(command -v bash)" "$scratch/log" "$broadcast" "$broadcast" >"$build/workdir/QV_broadcast"
    chmod +x "$build/workdir/QV_broadcast"
  fi
  chmod +x "$bin"/* "$build/workdir/Quorvel"
  env -i PATH="$bin" QV_BUILD_DIR="$build" "$@" bash "$script" >"$scratch/out" 2>&1
  status=$?
}

line="run.sh: no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set): Quorvel is a desktop"\
" program; run this command in a terminal of a desktop session, or over ssh with X forwarding (ssh -X)"

for session in "" "DISPLAY=" "WAYLAND_DISPLAY="; do
  what="no session${session:+ ($session)}"
  run_case ${session:+"$session"}
  check "$what: fails" [ $status -eq 1 ]
  check "$what: says so in one line" [ "$(cat "$scratch/out")" = "$line" ]
  check "$what: installs, builds and starts nothing" [ ! -s "$scratch/log" ]
done

for session in "DISPLAY=:0" "WAYLAND_DISPLAY=wayland-0"; do
  run_case "$session"
  check "$session: starts Quorvel" [ $status -eq 0 ]
  check "$session: checks the packages, builds, then starts Quorvel" \
    [ "$(grep -o "^[A-Za-z-]*" "$scratch/log" | uniq | tr '\n' ' ')" = "dpkg-query cmake Quorvel " ]
done

for broadcast in 0 1 3; do
  run_case DISPLAY=:0
  calls="dpkg-query cmake QV_broadcast Quorvel "
  [ $broadcast -eq 3 ] && calls="dpkg-query cmake QV_broadcast "
  check "QV_broadcast status $broadcast: the command ends with ${broadcast/1/0}" [ $status -eq ${broadcast/1/0} ]
  check "QV_broadcast status $broadcast: its line is shown" grep -q "QV_broadcast: $broadcast$" "$scratch/out"
  check "QV_broadcast status $broadcast: fills the archive, then ${broadcast/3/stops}" \
    [ "$(grep -o "^[A-Za-z_-]*" "$scratch/log" | uniq | tr '\n' ' ')" = "$calls" ]
done
unset broadcast

[ $failures -eq 0 ] || { cat "$scratch/out" "$scratch/log"; exit 1; }
