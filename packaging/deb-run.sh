#!/usr/bin/env bash
# Unpacks the package and runs its usr/games/life under an Xvfb of its own with the end-to-end
# harness: the window opens, and a real click on Exit game, the last menu entry, ends the
# program with 0.
#
#   deb-run.sh SOURCE_DIR DEB_DIR REFERENCE_DIR WORK_DIR [PYTHON]
set -u
source_dir=$1 deb_dir=$2 reference=$3 work=$4 python=${5:-python3}
. "$source_dir/packaging/deb-common.sh"
find_deb "$deb_dir" || exit 1
rm -rf "$work"
mkdir -p "$work"
dpkg-deb -x "$deb" "$work/tree" || { echo "FAIL: dpkg-deb cannot unpack $deb"; exit 1; }
exec "$python" -B "$source_dir/tests/e2e/x11_e2e.py" --life "$work/tree/usr/games/life" \
     --reference "$reference" --work "$work/e2e" --wm none exit-menu
