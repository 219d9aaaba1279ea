#!/usr/bin/env bash
# Runs lintian on the package: no error and no warning may be reported, and each override the
# package carries has its reason on the comment line above it.
#
#   deb-lintian.sh SOURCE_DIR DEB_DIR
set -u
source_dir=$1 deb_dir=$2
. "$source_dir/packaging/deb-common.sh"
find_deb "$deb_dir" || exit 1
if ! command -v lintian >/dev/null 2>&1; then
  echo "FAIL: lintian is not installed (Debian package: lintian)"
  exit 1
fi

# lintian leaves files of its own (mldbm-elf-*) in its temporary folder (lintian 2.116): it is
# given one of this run's own, removed afterwards.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# lintian warns when run as root; that line is about the run, not the package.
output=$(TMPDIR=$scratch lintian --fail-on error,warning --display-info "$deb" 2>&1)
status=$?
output=$(grep -v '^running with root privileges' <<<"$output")
printf '%s\n' "$output"
(( status == 0 )) || fail "lintian exited with $status"
reported=$(grep -E '^[EW]: ' <<<"$output")
[[ -z $reported ]] || fail "lintian reports errors or warnings:"$'\n'"$reported"

overrides=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/lintian/overrides/life 2>/dev/null)
previous=""
while IFS= read -r line; do
  if [[ -n $line && $line != \#* ]]; then
    [[ $previous == \#?* ]] || fail "the override '$line' has no reason on the line above it"
  fi
  previous=$line
done <<<"$overrides"

finish "lintian reports no error and no warning on $(basename "$deb")"
