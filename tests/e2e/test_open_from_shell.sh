# Opening an index file from the shell starts the show with it: after one start of the
# program has registered the file type, `xdg-open trip.vtm` runs the program with the
# file's path and the show's first picture appears on the screen. A copy of the program
# on a RAM disk registers nothing.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

for tool in xdg-open xdg-mime mimetype update-mime-database; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is missing (xdg-utils, libfile-mimeinfo-perl, shared-mime-info)"
    exit 0
  }
done

bin=$(readlink -f "$VISTRAMA_BIN")
on_ram=
cleanup() {
  e2e_cleanup
  [[ -z "$on_ram" ]] || rm -rf "$on_ram"
}
trap cleanup EXIT

# The program runs from its own folder (the build's, on a fixed disk), so that the
# registered command names it. The shell's folders lie in the test's folder, and no
# desktop session is named: the freedesktop tools take their generic paths.
export HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/data" XDG_CONFIG_HOME="$E2E_TMP/config"
export XDG_RUNTIME_DIR="$E2E_TMP/runtime" VISTRAMA_LOCK_FILE="$E2E_TMP/vistrama.lock"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset VISTRAMA_PROGRAM_FOLDER XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
  GNOME_DESKTOP_SESSION_ID

e2e_start_x 800x600

e2e_make_trip_show "$E2E_TMP/shows"
printf 'False,3,False,0,\r\n' >"$E2E_TMP/empty.vtm"

# Any writable tmpfs will do: /dev/shm is not one everywhere.
ram_disk=$(findmnt -rn -t tmpfs,ramfs -o TARGET 2>/dev/null |
  while read -r mount; do [[ -w "$mount" ]] && { printf '%s\n' "$mount"; break; }; done || true)
if [[ -n "$ram_disk" ]]; then
  on_ram=$(mktemp -d "$ram_disk/vistrama-e2e.XXXXXX")
  cp "$bin" "$on_ram/vistrama"
  timeout 60 "$on_ram/vistrama" "$E2E_TMP/empty.vtm" || e2e_fail "the copy on a RAM disk failed"
  [[ ! -e "$XDG_DATA_HOME" && ! -e "$XDG_CONFIG_HOME" ]] ||
    e2e_fail "a program on a RAM disk registered the file type"
  e2e_pass "a program on a RAM disk registers nothing"
else
  echo "skipped: no writable RAM disk (tmpfs) in the mount table for the RAM-disk case"
fi

# One start with an index without pictures registers the type and ends at once.
timeout 60 "$bin" "$E2E_TMP/empty.vtm" || e2e_fail "the first start failed"
mime=$(xdg-mime query filetype "$E2E_TMP/shows/trip.vtm")
[[ "$mime" == application/x-vistramaindexfile ]] || e2e_fail "the file type is \"$mime\""
default=$(xdg-mime query default "$mime")
[[ "$default" == vistrama-vistramaindexfile.desktop ]] ||
  e2e_fail "the default application is \"$default\""
e2e_pass "one start registers the file type with the shell"

xdg-open "$E2E_TMP/shows/trip.vtm" >"$E2E_TMP/xdg-open.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_show_of "$bin" "$E2E_TMP/shows/trip.vtm" xdg-open "$E2E_TMP/xdg-open.log"
e2e_pass "xdg-open runs the program with the file's path"

e2e_expect_pixels "400 300 #FF0000" "301 251 #FF0000" "298 300 #000000" "10 10 #000000"
e2e_pass "the show of that file is on the screen"

e2e_end_show_with_escape
e2e_pass "Esc ends the show"
