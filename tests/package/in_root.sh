# Runs inside the throw-away root as root: installs the package, checks it, purges it.
# The purge leaves the user's own registration of the first start (under $HOME) alone,
# as it leaves every home folder.
#   bash in_root.sh vistrama_<version>_<arch>.deb
set -euo pipefail
deb=$1
export DEBIAN_FRONTEND=noninteractive

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# apt-get with the arguments, within VISTRAMA_APT_SECONDS. One that does not end in time
# leaves its line in /apt-timed-out, where run.sh finds it once the root is gone and adds
# what it knows of the machine's own package manager.
apt_seconds=${VISTRAMA_APT_SECONDS:-240}
run_apt() {
  local status=0
  timeout --kill-after=10 "$apt_seconds" apt-get "$@" >/tmp/apt.log 2>&1 || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "in the throw-away root, apt-get $* did not end in $apt_seconds s" >/apt-timed-out
    exit 1
  fi
  [ "$status" -eq 0 ] || fail "apt-get $1: $(cat /tmp/apt.log)"
}

# What the system holds of the program before the install, to compare after the purge.
leftovers() {
  find /usr /etc /var/lib /opt -xdev \( -iname '*vistrama*' -o -name 'Index.vtm' \) \
    -not -path '/var/lib/apt/lists/*' 2>/dev/null | sort
}
before=$(leftovers)

run_apt install -y -qq --no-install-recommends "$deb"
echo "ok: apt-get installs the package"

[[ "$(command -v vistrama)" == /usr/bin/vistrama ]] || fail "vistrama is not on the PATH"
[[ "$(command -v vistrama-index)" == /usr/bin/vistrama-index ]] ||
  fail "vistrama-index is not on the PATH"
echo "ok: vistrama and vistrama-index are on the PATH"

desktop-file-validate /usr/share/applications/vistrama.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/io.github.vistrama.vistrama.metainfo.xml ||
  fail "appstreamcli validate"
zcat /usr/share/man/man1/vistrama.1.gz | grep -q '^\.SH' || fail "no manual page"
if command -v man >/dev/null; then
  [[ "$(man -w vistrama)" == /usr/share/man/man1/vistrama.1.gz ]] || fail "man finds no vistrama"
fi
echo "ok: the desktop entry, the metainfo and the manual page are installed and valid"

# A user who has never started the program.
export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_DATA_DIRS XDG_CURRENT_DESKTOP DESKTOP_SESSION
printf 'False,3,False,0,\r\n' >/tmp/show.vtm
mime=$(xdg-mime query filetype /tmp/show.vtm)
[[ "$mime" == application/x-vistramaindexfile ]] || fail "the type of show.vtm is \"$mime\""
default=$(xdg-mime query default "$mime")
[[ "$default" == vistrama.desktop ]] || fail "the default application is \"$default\""
echo "ok: a .vtm file has its type and opens with vistrama.desktop before any first start"

# Opening a show through the desktop entry puts its first picture on the screen.
export VISTRAMA_BIN=/usr/bin/vistrama
source "${VISTRAMA_E2E_LIB:?}"
e2e_start_x 800x600
e2e_make_trip_show /tmp/shows
xdg-open /tmp/shows/trip.vtm >"$E2E_TMP/xdg-open.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_show_of /usr/bin/vistrama /tmp/shows/trip.vtm xdg-open "$E2E_TMP/xdg-open.log"
e2e_expect_pixels "400 300 #FF0000" "301 251 #FF0000" "298 300 #000000" "10 10 #000000"
e2e_end_show_with_escape
echo "ok: the installed desktop entry opens the show, and its first picture is on the screen"

run_apt purge -y -qq vistrama
dpkg-query -W vistrama >/dev/null 2>&1 && fail "dpkg still knows the package"
after=$(leftovers)
[[ "$after" == "$before" ]] || fail "the purge left behind: $(comm -13 <(echo "$before") <(echo "$after"))"
echo "ok: the purge leaves nothing behind"
