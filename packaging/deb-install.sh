#!/usr/bin/env bash
# Installs the package with apt as a user would (`apt-get install ./life_*.deb`), checks it on
# the machine, then purges it and whatever it brought in, and checks that nothing of it is
# left. Needs root; skipped (exit 77) without it, or when a package named life is installed
# already, which this test would replace and remove.
#   - apt brings in its dependencies, and Qt's Wayland plugin where apt installs
#     recommendations;
#   - `life` is on a user's PATH, as /usr/games/life, and runs: under Xvfb, Exit game ends it
#     with 0;
#   - man finds its page in section 6;
#   - desktop-file-validate and appstreamcli validate pass on the installed files;
#   - after the purge the files under /usr, /etc, /var/lib/dpkg/info and /var/games are what
#     they were before the install.
#
#   deb-install.sh SOURCE_DIR DEB_DIR REFERENCE_DIR WORK_DIR APP_ID [PYTHON]
set -u
source_dir=$1 deb_dir=$2 reference=$3 work=$4 app_id=$5 python=${6:-python3}
. "$source_dir/packaging/deb-common.sh"
find_deb "$deb_dir" || exit 1

if (( EUID != 0 )); then
  echo "SKIP: installing a package needs root; run the tests as root to check apt-get install and purge"
  exit 77
fi
# One such test at a time on the machine, whichever clone or build it comes from.
exec 9>/run/lock/life-package-install-test.lock
flock -w 600 9 || { echo "FAIL: another run of this test held its lock for 10 minutes"; exit 1; }
installed() { [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) == "install ok installed" ]]; }
if installed life; then
  echo "SKIP: a package named life is installed on this machine; this test would replace and remove it"
  exit 77
fi

apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=120 "$@" </dev/null
}
# The files apt or the package could add or leave behind.
snapshot() {
  find /usr /etc /var/lib/dpkg/info /var/games -xdev 2>/dev/null | sort
}

installed_packages() {
  dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | sed -n 's/^ii *//p' | sort -u
}

rm -rf "$work"
mkdir -p "$work"
snapshot >"$work/files-before"
installed_packages >"$work/packages-before"

# Whatever happens below, the machine loses the packages this test's apt-get newly installed,
# and only those: others may install packages on the machine meanwhile, and a package apt
# upgraded for life's sake was there before.
newly_set_up() {
  sed -n 's/^Setting up \([^ :]*\)[^ ]* .*/\1/p' "$work/apt.log" 2>/dev/null | sort -u \
    | comm -23 - "$work/packages-before"
}
restore() {
  local added
  added=$(newly_set_up | while read -r package; do installed "$package" && echo "$package"; done | tr '\n' ' ')
  if [[ -n ${added// /} ]]; then
    echo "apt-get purge $added"
    apt_get purge $added >>"$work/purge.log" 2>&1 || echo "FAIL: apt-get purge $added failed; see $work/purge.log"
  fi
}
trap restore EXIT

echo "apt-get install ./$(basename "$deb")"
if ! apt_get install "$(realpath "$deb")" >"$work/apt.log" 2>&1; then
  cat "$work/apt.log"
  echo "FAIL: apt-get install failed"
  exit 1
fi
added=$(newly_set_up)
echo "installed: $(tr '\n' ' ' <<<"$added")"

installed life || fail "life is not installed after apt-get install"
for package in fonts-liberation libqt6widgets6 libqt6gui6; do
  installed "$package" || fail "the dependency $package is not installed"
done
if [[ $(apt-config dump APT::Install-Recommends) == *'"1"'* || $(apt-config dump APT::Install-Recommends) == *'"true"'* ]]; then
  installed qt6-wayland || fail "apt installs recommendations here, yet not qt6-wayland"
fi

# A user's PATH, as login sets it, finds the game in /usr/games.
user_path=$(sed -n 's/^ENV_PATH[[:space:]]*PATH=//p' /etc/login.defs 2>/dev/null)
user_path=${user_path:-/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games}
found=$(env -i PATH="$user_path" sh -c 'command -v life')
[[ $found == /usr/games/life ]] || fail "a user's PATH ($user_path) finds '$found', not /usr/games/life"
[[ -x /usr/games/life ]] || fail "/usr/games/life is not an executable"
if [[ -x /usr/games/life ]]; then
  "$python" -B "$source_dir/tests/e2e/x11_e2e.py" --life /usr/games/life --reference "$reference" \
      --work "$work/e2e" --wm none exit-menu || fail "the installed game did not open and end with 0"
fi

page=$(man -w 6 life 2>&1)
[[ $page == /usr/share/man/man6/life.6.gz ]] || fail "man -w 6 life gives '$page'"

for check in "desktop-file-utils desktop-file-validate /usr/share/applications/life.desktop" \
             "appstream appstreamcli validate --no-net --strict /usr/share/metainfo/$app_id.metainfo.xml"; do
  read -r package tool args <<<"$check"
  if ! command -v "$tool" >/dev/null 2>&1; then
    fail "$tool is not installed (Debian package: $package)"
    continue
  fi
  # desktop-file-validate exits 0 with hints; a hint fails the check here as in packaging.desktop-entry.
  output=$($tool $args 2>&1)
  status=$?
  [[ -n $output ]] && printf '%s\n' "$output"
  (( status == 0 )) || fail "$tool $args exited with $status"
  [[ $tool != desktop-file-validate || -z $output ]] || fail "desktop-file-validate had something to say"
done

echo "apt-get purge life"
apt_get purge life >"$work/purge.log" 2>&1 || fail "apt-get purge life failed; see $work/purge.log"
installed life && fail "life is still installed after apt-get purge"
[[ -z $(dpkg-query -W -f='${Status}' life 2>/dev/null | grep -v '^unknown ok not-installed$\|^$') ]] \
  || fail "dpkg still knows life: $(dpkg-query -W -f='${Status}' life)"
restore
trap - EXIT

snapshot >"$work/files-after"
# A new path that no package owns is the package's leftover; one that a package owns came with
# a package someone else installed meanwhile.
left=$(comm -13 "$work/files-before" "$work/files-after" | while read -r path; do
  dpkg-query -S "$path" >/dev/null 2>&1 || echo "$path"
done)
lost=$(comm -23 "$work/files-before" "$work/files-after")
[[ -z $left ]] || fail "left behind after the purge:"$'\n'"$left"
[[ -z $lost ]] || fail "gone after the install and purge, though there before:"$'\n'"$lost"

finish "installed with apt-get (it set up: $(tr "\n" " " <<<"$added")), checked, purged without a trace"
