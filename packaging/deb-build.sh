#!/usr/bin/env bash
# Builds the Debian package afresh with ./package, as a user would, into DIR/out (its build
# folder DIR/build), for the other packaging.deb tests.
#
#   deb-build.sh SOURCE_DIR DIR
set -u
source_dir=$1 dir=$2
rm -rf "$dir/out"
if ! "$source_dir/package" --build-dir "$dir/build" --out "$dir/out"; then
  echo "FAIL: ./package failed"
  exit 1
fi
. "$source_dir/packaging/deb-common.sh"
find_deb "$dir/out" || exit 1
echo "OK: built $deb, $(stat -c %s "$deb") bytes"
