#!/usr/bin/env bash
# Runs hardening-check (Debian package devscripts) on the game as the package holds it: PIE,
# stack protector, fortified functions, RELRO, BIND_NOW, stack clash protection and
# control-flow protection; no line may say "no". ("unknown" is its answer for stack clash
# protection where no function has a frame large enough to need the probes.)
#
#   deb-hardening.sh SOURCE_DIR DEB_DIR
set -u
source_dir=$1 deb_dir=$2
. "$source_dir/packaging/deb-common.sh"
find_deb "$deb_dir" || exit 1
if ! command -v hardening-check >/dev/null 2>&1; then
  echo "FAIL: hardening-check is not installed (Debian package: devscripts)"
  exit 1
fi
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree" || { echo "FAIL: dpkg-deb cannot unpack $deb"; exit 1; }

# Every check, failed or not, is a line "NAME: ANSWER"; the exit status is left aside, as it
# counts "unknown" as a failure too.
report=$(hardening-check "$tree/usr/games/life" 2>&1)
printf '%s\n' "$report"
checks=$(grep -E '^ [^:]+: ' <<<"$report")
(( $(grep -c . <<<"$checks") >= 7 )) || fail "hardening-check reported fewer than its 7 checks"
refused=$(grep -E '^ [^:]+: no\b' <<<"$checks")
[[ -z $refused ]] || fail "hardening-check finds protections missing:"$'\n'"$refused"
for name in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
            "Read-only relocations" "Immediate binding" "Control flow integrity"; do
  grep -qE "^ $name: yes" <<<"$checks" || fail "$name is not 'yes'"
done
finish "hardening-check on usr/games/life: no protection missing"
