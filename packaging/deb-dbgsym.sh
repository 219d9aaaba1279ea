#!/usr/bin/env bash
# Checks the debug symbols' package beside the game's, as Debian's dbgsym packages are made:
#   - its control fields: life-dbgsym of the game's version, section debug, depending on exactly
#     that version of life, marked auto-built, naming the game's build id (Build-Ids);
#   - its files: the debug file at /usr/lib/debug/.build-id/XX/YYYY.debug for the game's build id,
#     mode 0644, and the documentation's link to the game's; nothing else;
#   - the game in its own package is stripped and links to that file (.gnu_debuglink); the file
#     holds the game's DWARF debug information, and gdb, pointed at the unpacked symbols, finds the
#     source line of the game's main(), which it does not find without them;
#   - lintian reports no error and no warning on it.
#
#   deb-dbgsym.sh SOURCE_DIR DEB_DIR DEBIAN_VERSION
set -u
source_dir=$1 deb_dir=$2 debian_version=$3
. "$source_dir/packaging/deb-common.sh"
find_deb "$deb_dir" || exit 1
arch=$(dpkg --print-architecture)
dbgsym=$deb_dir/life-dbgsym_${debian_version}_$arch.deb
[[ -f $dbgsym ]] || { echo "FAIL: no $(basename "$dbgsym") beside $(basename "$deb"): $(ls -A "$deb_dir")"; exit 1; }
for tool in readelf gdb lintian; do
  command -v $tool >/dev/null 2>&1 || { echo "FAIL: $tool is not installed (Debian packages binutils, gdb, lintian)"; exit 1; }
done

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree" || fail "dpkg-deb cannot unpack $(basename "$deb")"
dpkg-deb -x "$dbgsym" "$tree" || fail "dpkg-deb cannot unpack $(basename "$dbgsym")"
game=$tree/usr/games/life
build_id=$(LC_ALL=C readelf -n "$game" | sed -n 's/^ *Build ID: \([0-9a-f]*\)$/\1/p')
[[ $build_id =~ ^[0-9a-f]{40}$ ]] || fail "the game has no build id: '$build_id'"
debug_path=usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug

# -- control fields ---------------------------------------------------------------------------
for expected in "Package life-dbgsym" "Version $debian_version" "Architecture $arch" "Section debug" \
                "Priority optional" "Depends life (= $debian_version)" "Auto-Built-Package debug-symbols" \
                "Build-Ids $build_id"; do
  name=${expected%% *} value=${expected#* }
  got=$(dpkg-deb -f "$dbgsym" "$name")
  [[ $got == "$value" ]] || fail "$name is '$got', not '$value'"
done

# -- files --------------------------------------------------------------------------------------
expected=$(printf '%s\n' "$debug_path -rw-r--r--" "usr/share/doc/life-dbgsym -> life lrwxrwxrwx" \
  "usr/ drwxr-xr-x" "usr/lib/ drwxr-xr-x" "usr/lib/debug/ drwxr-xr-x" "usr/lib/debug/.build-id/ drwxr-xr-x" \
  "usr/lib/debug/.build-id/${build_id:0:2}/ drwxr-xr-x" "usr/share/ drwxr-xr-x" "usr/share/doc/ drwxr-xr-x" | sort)
got=$(dpkg-deb -c "$dbgsym" | while read -r mode owner _size _date _time path rest; do
  path=${path#./}
  [[ -z $path ]] && continue
  [[ $owner == root/root ]] || echo "OWNER $path $owner"
  echo "$path${rest:+ $rest} $mode"
done | sort)
[[ $got == "$expected" ]] || fail "the files are not as expected:"$'\n'"$(diff <(echo "$expected") <(echo "$got"))"
md5=$(dpkg-deb -I "$dbgsym" md5sums)
[[ $md5 == *"  $debug_path" ]] || fail "md5sums does not list $debug_path: $md5"

# -- the game and its symbols -------------------------------------------------------------------
sections=$(LC_ALL=C readelf -S -W "$game")
grep -qE '\] \.(symtab|debug_info) ' <<<"$sections" && fail "the game in its package is not stripped"
link=$(LC_ALL=C readelf --string-dump=.gnu_debuglink "$game" | sed -n 's/^ *\[ *0\] *//p')
[[ $link == "${build_id:2}.debug" ]] || fail "the game's debug link names '$link', not ${build_id:2}.debug"
debug_file=$tree/$debug_path
[[ $(LC_ALL=C readelf -n "$debug_file" 2>/dev/null | sed -n 's/^ *Build ID: //p') == "$build_id" ]] \
  || fail "the debug file's build id is not the game's"
LC_ALL=C readelf -S -W "$debug_file" 2>/dev/null | grep -qE '\] \.debug_info ' || fail "the debug file holds no .debug_info"
gdb_line() { LC_ALL=C gdb -batch -nx -iex "set debug-file-directory $1" -ex "info line main" "$game" 2>&1; }
with=$(gdb_line "$tree/usr/lib/debug")
grep -qE '^Line [0-9]+ of ".*window/main\.cpp"' <<<"$with" || fail "gdb with the symbols: $with"
without=$(gdb_line "$tree/nowhere")
grep -q 'main\.cpp' <<<"$without" && fail "gdb finds main.cpp even without the symbols: $without"

# -- lintian --------------------------------------------------------------------------------------
scratch=$(mktemp -d)
output=$(TMPDIR=$scratch lintian --fail-on error,warning --display-info "$dbgsym" 2>&1)
status=$?
rm -rf "$scratch"
output=$(grep -v '^running with root privileges' <<<"$output")
(( status == 0 )) || fail "lintian exited with $status: $output"
reported=$(grep -E '^[EW]: ' <<<"$output")
[[ -z $reported ]] || fail "lintian reports errors or warnings:"$'\n'"$reported"

finish "$(basename "$dbgsym"): control fields, $debug_path for build id $build_id, gdb finds" \
       "$(sed -nE 's/^(Line [0-9]+ of "[^"]*").*/\1/p' <<<"$with") with it and nothing without, lintian clean"
