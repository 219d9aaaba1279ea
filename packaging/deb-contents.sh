#!/usr/bin/env bash
# Checks what the package holds and says of itself:
#   - its control fields: name, version, this machine's architecture, section, the libraries'
#     packages that dpkg-shlibdeps found, the fonts it depends on and Qt's Wayland plugin;
#   - every file and folder in its place, owned by root, with Debian's modes, and nothing else;
#   - the desktop entry, the metainfo's release, the manual page and Debian's changelog all give
#     the build's version, and the manual page names the program's six menu commands;
#   - the copyright file is machine-readable and holds the text of LICENSE.
#
#   deb-contents.sh SOURCE_DIR DEB_DIR VERSION DEBIAN_VERSION APP_ID "SIZE..."
set -u
source_dir=$1 deb_dir=$2 version=$3 debian_version=$4 app_id=$5 sizes=$6
. "$source_dir/packaging/deb-common.sh"
find_deb "$deb_dir" || exit 1
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "life_${debian_version}_$arch.deb" ]] \
  || fail "the package is named $(basename "$deb"), not life_${debian_version}_$arch.deb"

# -- control fields ---------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
for expected in "Package life" "Version $debian_version" "Architecture $arch" "Section games" \
                "Priority optional" "Recommends qt6-wayland"; do
  name=${expected%% *} value=${expected#* }
  got=$(field "$name")
  [[ $got == "$value" ]] || fail "$name is '$got', not '$value'"
done
depends=$(field Depends)
# The alternatives of Depends, one package name a line.
depended=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/:any//; s/^ *//; s/ *$//' | grep -v '^$')
for package in fonts-liberation libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
  grep -qxF "$package" <<<"$depended" || fail "Depends does not name $package: $depends"
done
grep -qE 'libqt6widgets6 \(>= [0-9.]+\)' <<<"$depends" \
  || fail "Depends gives libqt6widgets6 no least version, so it did not come from dpkg-shlibdeps: $depends"

# -- files and folders ------------------------------------------------------------------------
files=(
  "usr/games/life 0755"
  "usr/share/applications/life.desktop 0644"
  "usr/share/metainfo/$app_id.metainfo.xml 0644"
  "usr/share/icons/hicolor/scalable/apps/life.svg 0644"
  "usr/share/man/man6/life.6.gz 0644"
  "usr/share/doc/life/copyright 0644"
  "usr/share/doc/life/changelog.Debian.gz 0644"
  "usr/share/lintian/overrides/life 0644"
)
for size in $sizes; do
  files+=("usr/share/icons/hicolor/${size}x$size/apps/life.png 0644")
done
# Every folder that holds one of the files, up to usr/.
expected=$(for entry in "${files[@]}"; do
  path=${entry% *}
  echo "$entry"
  while [[ $path == */* ]]; do
    path=${path%/*}
    echo "$path/ 0755"
  done
done | sort -u)

# dpkg-deb -c: "MODE OWNER/GROUP SIZE DATE TIME ./PATH".
listing=$(dpkg-deb -c "$deb") || fail "dpkg-deb cannot list the package"
got=""
while read -r mode owner _size _date _time path _rest; do
  path=${path#./}
  [[ $owner == root/root ]] || fail "$path is owned by $owner, not root/root"
  [[ $mode == [-d]* ]] || fail "$path is neither a plain file nor a folder ($mode)"
  octal=0
  for ((i = 1; i < 10; i++)); do
    octal=$((octal * 2))
    [[ ${mode:i:1} == - ]] || octal=$((octal + 1))
  done
  got+=$(printf '%s %04o' "$path" "$octal")$'\n'
done <<<"$listing"
got=$(sort <<<"$got" | grep -v '^$')
[[ -n $got ]] || fail "the package holds no files"
missing=$(comm -23 <(echo "$expected") <(echo "$got"))
unexpected=$(comm -13 <(echo "$expected") <(echo "$got"))
[[ -z $missing ]] || fail "missing, or with another mode (path and mode wanted):"$'\n'"$missing"
[[ -z $unexpected ]] || fail "not expected, or with this mode:"$'\n'"$unexpected"

# -- what the files say -----------------------------------------------------------------------
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree" || fail "dpkg-deb cannot unpack the package"
share=$tree/usr/share

got=$(sed -n 's/^X-AppVersion=//p' "$share/applications/life.desktop")
[[ $got == "$version" ]] || fail "the desktop entry's X-AppVersion is '$got', not $version"
got=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$share/metainfo/$app_id.metainfo.xml")
[[ $got == "$version" ]] || fail "the metainfo's release is '$got', not $version"
grep -qE '@[A-Z_]+@' "$share/applications/life.desktop" "$share/metainfo/$app_id.metainfo.xml" \
  && fail "a template's @VARIABLE@ was left in the desktop entry or the metainfo"
got=$(zcat "$share/doc/life/changelog.Debian.gz" | sed -n '1s/^life (\([^)]*\)) .*/\1/p')
[[ $got == "$debian_version" ]] || fail "Debian's changelog starts with version '$got', not $debian_version"
manual=$(zcat "$share/man/man6/life.6.gz")
got=$(sed -n 's/^\.TH LIFE 6 "[^"]*" "life \([^"]*\)" "Games"$/\1/p' <<<"$manual")
[[ $got == "$version" ]] || fail "the manual page's title line gives version '$got', not $version"
for name in life.6.gz changelog.Debian.gz; do
  file=$(find "$share" -name "$name")
  # A gzip header's bytes 4 to 7 are the time stamp; -n leaves them 0.
  stamp=$(od -An -tu4 -j4 -N4 "$file" | tr -d ' ')
  [[ $stamp == 0 ]] || fail "$name carries a time stamp"
done

# The captions as the program has them (N1 to N6, their padding stripped): each must be a
# command the manual page describes.
captions=$(sed -n 's/^ *N[1-6]("\s*\([^"]*[^ "]\)\s*"),$/\1/p' "$source_dir/window/Unit1.cpp")
(( $(grep -c . <<<"$captions") == 6 )) || fail "found $(grep -c . <<<"$captions") captions in window/Unit1.cpp, not 6"
commands=$(sed -n '/^\.SH COMMANDS/,/^\.SH/{/^\.TP/{n;s/^\.B //p}}' <<<"$manual")
[[ $commands == "$captions" ]] \
  || fail "the manual page's commands are not the menu's, in its order:"$'\n'"$commands"$'\n'"against"$'\n'"$captions"

copyright=$share/doc/life/copyright
head -1 "$copyright" | grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  || fail "the copyright file is not in Debian's machine-readable format"
grep -qx "Copyright: 2026 The Life developers" "$copyright" || fail "the copyright file lacks LICENSE's copyright line"
# The text is the last paragraph's, below its License line.
body=$(tac "$copyright" | sed '/^License: Expat$/q' | tac | tail -n +2 | sed 's/^ //; s/^\.$//')
licence=$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE")
[[ $body == "$licence" ]] || fail "the copyright file's licence text is not LICENSE's"

finish "$(basename "$deb"): control fields, $(wc -l <<<"$expected") files and folders, versions, manual page and copyright"
