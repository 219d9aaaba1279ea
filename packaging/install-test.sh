#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that every file is where
# desktops and man look for it, is the file from packaging/ (or made there
# from its template, in CONFIGURED_DIR), and that the files name each other
# rightly: the desktop entry's Icon= is an installed icon, and the metainfo's
# id and launchable match the installed file names. Debian's changelog is for
# the package alone.
#
#   install-test.sh CMAKE BUILD_DIR PACKAGING_DIR CONFIGURED_DIR GAMESDIR DATADIR DOCDIR MAN6DIR
#                   APP_ID "SIZE..." WITH_EXECUTABLE
set -u
if (( $# != 11 )); then
  echo "usage: install-test.sh CMAKE BUILD_DIR PACKAGING_DIR CONFIGURED_DIR GAMESDIR DATADIR DOCDIR" \
       "MAN6DIR APP_ID \"SIZE...\" WITH_EXECUTABLE" >&2
  exit 2
fi
cmake=$1 build_dir=$2 packaging=$3 configured=$4 gamesdir=$5 datadir=$6 docdir=$7 man6dir=$8
app_id=$9 sizes=${10} with_executable=${11}
. "$packaging/png-size.sh"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
if ! "$cmake" --install "$build_dir" --prefix "$prefix"; then
  echo "FAIL: cmake --install failed"
  exit 1
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
share=$prefix/$datadir
hicolor=$share/icons/hicolor

# installed_as INSTALLED SOURCE: INSTALLED exists and is a copy of SOURCE.
installed_as() {
  if [[ ! -f $1 ]]; then
    fail "${1#$prefix/} was not installed"
  elif ! cmp -s "$1" "$2"; then
    fail "${1#$prefix/} is not a copy of $2"
  fi
}

expected=(
  "$share/applications/life.desktop"
  "$share/metainfo/$app_id.metainfo.xml"
  "$hicolor/scalable/apps/life.svg"
  "$prefix/$man6dir/life.6.gz"
  "$prefix/$docdir/copyright"
)
installed_as "$share/applications/life.desktop" "$configured/life.desktop"
installed_as "$share/metainfo/$app_id.metainfo.xml" "$configured/$app_id.metainfo.xml"
installed_as "$hicolor/scalable/apps/life.svg" "$packaging/icons/life.svg"
installed_as "$prefix/$man6dir/life.6.gz" "$configured/life.6.gz"
installed_as "$prefix/$docdir/copyright" "$configured/copyright"
for size in $sizes; do
  png=$hicolor/${size}x${size}/apps/life.png
  expected+=("$png")
  installed_as "$png" "$packaging/icons/life-$size.png"
  if [[ -f $png ]]; then
    got=$(png_size "$png") || got="not a PNG"
    [[ $got == "${size}x${size}" ]] || fail "${png#$prefix/} is $got, not ${size}x${size}"
  fi
done

# Nothing else lands in the folders the desktop, man and the package's documents take.
for dir in "$share/applications" "$share/metainfo" "$share/icons" "$prefix/$man6dir" "$prefix/$docdir"; do
  [[ -d $dir ]] || continue
  while IFS= read -r file; do
    printf '%s\n' "${expected[@]}" | grep -qxF -- "$file" || fail "unexpected file ${file#$prefix/}"
  done < <(find "$dir" -type f -o -type l)
done

if [[ $with_executable == 1 ]]; then
  [[ -x $prefix/$gamesdir/life ]] || fail "$gamesdir/life was not installed as an executable"
else
  [[ ! -e $prefix/$gamesdir/life ]] || fail "$gamesdir/life was installed, yet this build has no life target"
fi
other=$(find "$prefix" -name life -type f -perm -u+x ! -path "$prefix/$gamesdir/life")
[[ -z $other ]] || fail "an executable named life outside $gamesdir: ${other//$prefix\//}"

desktop=$share/applications/life.desktop
if [[ -f $desktop ]]; then
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [[ -f $hicolor/scalable/apps/$icon.svg && -f $hicolor/48x48/apps/$icon.png ]] \
    || fail "the desktop entry's Icon=$icon names no installed icon"
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  # The game, handed the one file a file manager opens with it.
  [[ $exec_line == "life %f" ]] || fail "the desktop entry runs '$exec_line', not 'life %f'"
fi

metainfo=$share/metainfo/$app_id.metainfo.xml
if [[ -f $metainfo ]]; then
  grep -qF "<id>$app_id</id>" "$metainfo" || fail "${metainfo#$prefix/} does not have the id $app_id"
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [[ -f $share/applications/$launchable ]] \
    || fail "the metainfo launches '$launchable', which is not an installed desktop entry"
fi

if (( failures > 0 )); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "OK: ${#expected[@]} files installed under $datadir$([[ $with_executable == 1 ]] && echo " and $gamesdir/life")"
