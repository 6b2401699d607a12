# Sourced by the shell tests of the scripts: a scratch folder removed at exit, and check,
# which runs a condition and says "ok:" or "FAILED:" with what it checks, counting failures.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

check() { # check <what> <condition...>
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
