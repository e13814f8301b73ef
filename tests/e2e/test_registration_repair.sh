# The registry store says that index files are registered, but the desktop can no longer
# open them: the program named by the desktop entry is gone, or the entry itself is. The
# next start of the program writes the freedesktop side again, with itself as the
# program, and leaves the store as it was; a desktop entry that still runs an existing
# copy stays as it is.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

for tool in gio update-mime-database; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is missing (libglib2.0-bin, shared-mime-info)"
    exit 0
  }
done

bin=$(readlink -f "$VISTRAMA_BIN")
# The copies lie beside the build's program, on its fixed disk.
folders=$(mktemp -d "$(dirname "$bin")/e2e-repair.XXXXXX")
cleanup() {
  e2e_cleanup
  rm -rf "$folders"
}
trap cleanup EXIT

export HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
export XDG_DATA_HOME="$E2E_TMP/data" XDG_CONFIG_HOME="$E2E_TMP/config"
export VISTRAMA_LOCK_FILE="$E2E_TMP/vistrama.lock"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-bus" GIO_USE_VFS=local
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset VISTRAMA_PROGRAM_FOLDER XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
  GNOME_DESKTOP_SESSION_ID

e2e_start_x 800x600

E2E_PICTURES="$E2E_TMP/shows/pics"
mkdir -p "$E2E_PICTURES"
e2e_make_picture red.png 200 100 '#FF0000' '#FF0000'
trip="$E2E_TMP/shows/trip.vtm"
printf 'False,3,False,0,%s\r\n\\pics,\r\nred.png,Red\r\n' "$E2E_TMP/shows" >"$trip"
printf 'False,3,False,0,\r\n' >"$E2E_TMP/empty.vtm"

store="$XDG_DATA_HOME/vistrama/registry"
entry="$XDG_DATA_HOME/applications/vistrama-vistramaindexfile.desktop"

# A copy of the program in FOLDER, started once with an index without pictures.
start_copy_in() {
  mkdir -p "$folders/$1"
  cp "$bin" "$folders/$1/vistrama"
  timeout 60 "$folders/$1/vistrama" "$E2E_TMP/empty.vtm" >"$E2E_TMP/show.log" 2>&1 ||
    e2e_fail "the copy in $1 failed to start"
}

# Fails unless `gio open` starts the copy in FOLDER with the index file.
expect_gio_opens_with() {
  gio open "$trip" >"$E2E_TMP/gio.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_show_of "$folders/$1/vistrama" "$trip" "gio open" "$E2E_TMP/gio.log"
  e2e_end_show_with_escape
}

start_copy_in first
cp "$store" "$E2E_TMP/store-before"
expect_gio_opens_with first
e2e_pass "the first copy registers the file type"

start_copy_in second
expect_gio_opens_with first
e2e_pass "a desktop entry that runs an existing copy stays as it is"

rm -rf "$folders/first"
start_copy_in second
cmp -s "$store" "$E2E_TMP/store-before" || e2e_fail "the registry store changed"
expect_gio_opens_with second
e2e_pass "when the registered copy is gone, the next start registers itself with the desktop"

rm "$entry"
start_copy_in third
cmp -s "$store" "$E2E_TMP/store-before" || e2e_fail "the registry store changed"
expect_gio_opens_with third
e2e_pass "a missing desktop entry is written again"
