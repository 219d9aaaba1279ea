# Sourced by the Debian package's tests.
# find_deb DIR: sets deb to the one life_*.deb in DIR, or fails naming what is there.
find_deb() {
  local found=("$1"/life_*.deb)
  if (( ${#found[@]} != 1 )) || [[ ! -f ${found[0]} ]]; then
    echo "FAIL: expected one life_*.deb in $1 (made by the test packaging.deb.build), found: $(ls -A "$1" 2>&1)"
    return 1
  fi
  deb=${found[0]}
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# finish WHAT: the test's last line, and its exit status.
finish() {
  if (( failures > 0 )); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "OK: $*"
  exit 0
}
