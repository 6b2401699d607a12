#!/usr/bin/env bash
# The dependency script with stand-ins for id, dpkg-query, apt-get and sudo: nothing is
# installed when all is there; otherwise apt-get update and install of just the missing
# packages, non-interactive, directly as root and through sudo (which resets the
# environment, as it does by default) otherwise. The packages of the tests are installed only
# when asked for with --tests.
set -u
script=${1:?path of install-deps.sh}
. "$(dirname "$0")/checks.sh"

# run_case <uid> <missing packages> <with sudo: yes|no> [script arguments...]; leaves the
# calls in $scratch/log
run_case() {
  local bin=$scratch/bin
  rm -rf "$bin" "$scratch/log"; mkdir -p "$bin"; : >"$scratch/log"
  for tool in bash env grep cat; do ln -s "$(command -v $tool)" "$bin/$tool"; done
  cat >"$bin/id" <<STUB
#!$(command -v bash)
echo $1
STUB
  cat >"$bin/dpkg-query" <<STUB
#!$(command -v bash)
for p in $2; do [ "\${@: -1}" = "\$p" ] && exit 1; done
printf 'install ok installed'
STUB
  cat >"$bin/apt-get" <<STUB
#!$(command -v bash)
echo "apt-get \$* frontend=\${DEBIAN_FRONTEND:-}" >>"$scratch/log"
STUB
  if [ "$3" = yes ]; then
    cat >"$bin/sudo" <<STUB
#!$(command -v bash)
echo "sudo" >>"$scratch/log"
exec env -i PATH="\$PATH" "\$@"
STUB
  fi
  chmod +x "$bin"/*
  env -i PATH="$bin" bash "$script" "${@:4}" >"$scratch/out" 2>&1
}

run_case 1000 "" yes
check "all present: exits 0" [ $? -eq 0 ]
check "all present: installs nothing" [ ! -s "$scratch/log" ]

run_case 0 "cmake xdg-utils" no
check "root without sudo: exits 0" [ $? -eq 0 ]
check "root without sudo: apt-get run directly, update first, only the missing packages" \
  [ "$(cat "$scratch/log")" = "apt-get update frontend=noninteractive
apt-get install -y --no-install-recommends cmake xdg-utils frontend=noninteractive" ]

run_case 1000 "git" yes
check "user: exits 0" [ $? -eq 0 ]
check "user: apt-get run through sudo, non-interactive" \
  [ "$(cat "$scratch/log")" = "sudo
apt-get update frontend=noninteractive
sudo
apt-get install -y --no-install-recommends git frontend=noninteractive" ]

run_case 0 "libgtest-dev poppler-utils" no
check "test packages missing, run command: exits 0" [ $? -eq 0 ]
check "test packages missing, run command: installs nothing" [ ! -s "$scratch/log" ]

run_case 0 "cmake libgtest-dev poppler-utils" no --tests
check "test packages missing, test command: exits 0" [ $? -eq 0 ]
check "test packages missing, test command: installs them with the others" \
  [ "$(cat "$scratch/log")" = "apt-get update frontend=noninteractive
apt-get install -y --no-install-recommends cmake libgtest-dev poppler-utils frontend=noninteractive" ]

[ $failures -eq 0 ] || { cat "$scratch/out"; exit 1; }
