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

e2e_registration_session repair
export XDG_DATA_HOME="$E2E_TMP/data" XDG_CONFIG_HOME="$E2E_TMP/config"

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

# What a first start killed half-way leaves: the store's type without its open command
# and icon, no shell files, and a temporary icon that was never renamed into place.
awk '/^key /{ skip = /\\(command|DefaultIcon)$/ } !(skip && /^value /)' \
  "$E2E_TMP/store-before" >"$store"
rm -rf "$XDG_DATA_HOME/applications" "$XDG_DATA_HOME/mime" "$XDG_CONFIG_HOME/mimeapps.list"
leftover="$XDG_DATA_HOME/icons/hicolor/48x48/apps/vistrama.png.tmp-99999"
printf 'part' >"$leftover"
start_copy_in fourth
grep -q 'Vistrama.exe' "$store" || e2e_fail "the store did not get its open command again"
[[ ! -e "$leftover" ]] || e2e_fail "the temporary icon of the stopped start is still there"
[[ "$(xdg-mime query default application/x-vistramaindexfile 2>/dev/null)" == \
  vistrama-vistramaindexfile.desktop ]] || e2e_fail "xdg-mime names no default for index files"
expect_gio_opens_with fourth
e2e_pass "a first start stopped before its open command is completed by the next"
