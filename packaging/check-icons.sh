#!/usr/bin/env bash
# Checks the committed icons:
#   - each PNG has the size its name gives;
#   - tools/make-icons, run afresh, draws exactly the committed PNGs, so no
#     PNG was edited by hand or left behind a change to the generator;
#   - life.svg is a well-formed SVG with a square 256 x 256 view box;
#   - icons.qrc lists every PNG, each as :/icons/life-N.png.
#
#   check-icons.sh SOURCE_DIR "SIZE..."
set -u
source_dir=$1
sizes=$2
icons=$source_dir/packaging/icons
qrc=$source_dir/packaging/icons.qrc
. "$source_dir/packaging/png-size.sh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for size in $sizes; do
  png=$icons/life-$size.png
  got=$(png_size "$png") || { fail "$png is missing or not a PNG"; continue; }
  [[ $got == "${size}x${size}" ]] || fail "$png is $got, not ${size}x${size}"
done

if ! command -v python3 >/dev/null 2>&1; then
  fail "python3 is not installed: cannot run tools/make-icons"
else
  fresh=$(mktemp -d)
  trap 'rm -rf "$fresh"' EXIT
  if python3 "$source_dir/tools/make-icons" "$fresh" >/dev/null; then
    for size in $sizes; do
      cmp -s "$fresh/life-$size.png" "$icons/life-$size.png" \
        || fail "life-$size.png differs from what tools/make-icons draws now"
    done
    extra=$(cd "$fresh" && ls | grep -vxF -f <(for s in $sizes; do echo "life-$s.png"; done))
    [[ -z $extra ]] || fail "tools/make-icons draws files no test knows: $extra"
  else
    fail "tools/make-icons failed"
  fi
  python3 - "$icons/life.svg" <<'PY' || fail "$icons/life.svg is not a square SVG picture"
import sys
import xml.etree.ElementTree as ElementTree
root = ElementTree.parse(sys.argv[1]).getroot()
sys.exit(root.tag != "{http://www.w3.org/2000/svg}svg" or root.get("viewBox") != "0 0 256 256")
PY
fi

listed=$(grep -c '<file ' "$qrc")
(( listed == $(wc -w <<<"$sizes") )) || fail "icons.qrc lists $listed files, not one per size"
grep -q '<qresource prefix="/icons">' "$qrc" || fail "icons.qrc has no /icons prefix"
for size in $sizes; do
  grep -qF "<file alias=\"life-$size.png\">icons/life-$size.png</file>" "$qrc" \
    || fail "icons.qrc does not give icons/life-$size.png as :/icons/life-$size.png"
done

if (( failures > 0 )); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "OK: $(wc -w <<<"$sizes") icons match tools/make-icons and icons.qrc"
