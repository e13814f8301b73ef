# Single instance under stress: ten copies started at the same instant show exactly one
# window and the other nine end at once; a copy killed with SIGKILL never blocks the next.
# Without a runtime folder the lock lies in a private folder of the user's own; a lock
# folder that another user holds, or that others may write in, is refused in one line.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program
e2e_make_picture a.png 400 300 '#FF0000' '#00FF00'
e2e_write_index "False,3,False,0," a.png

copies=()
for ((i = 0; i < 10; i++)); do
  "$VISTRAMA_BIN" >"$E2E_TMP/copy-$i.log" 2>&1 &
  copies+=($!)
done
E2E_PIDS+=("${copies[@]}")

running=()
for ((i = 0; i < 100; i++)); do
  running=()
  for pid in "${copies[@]}"; do
    kill -0 "$pid" 2>/dev/null && running+=("$pid")
  done
  [[ ${#running[@]} -le 1 && -n "$(e2e_windows_named '^Form1$')" ]] && break
  sleep 0.1
done
[[ ${#running[@]} -eq 1 ]] || e2e_fail "${#running[@]} copies still run, expected one"
sleep 0.5
windows=$(e2e_windows_named '^Form1$' | wc -l)
[[ $windows -eq 1 ]] || e2e_fail "$windows show windows, expected one"
for pid in "${copies[@]}"; do
  [[ $pid == "${running[0]}" ]] && continue
  status=0
  wait "$pid" || status=$?
  [[ $status -eq 0 ]] || e2e_fail "a second copy ended with status $status"
done
e2e_pass "ten copies at once show one window; nine end at once"

kill -KILL "${running[0]}"
wait "${running[0]}" 2>/dev/null || true
e2e_start_show
e2e_wait_show_window
e2e_expect_pixels "400 300 #FF0000"
e2e_key Escape
e2e_expect_exit 0
e2e_pass "a copy killed with SIGKILL does not block the next start"

# No runtime folder: the lock folder is made in TMPDIR, private to the user.
unset VISTRAMA_LOCK_FILE XDG_RUNTIME_DIR
export TMPDIR="$E2E_TMP/tmp"
mkdir -p "$TMPDIR"
lockFolder="$TMPDIR/vistrama-$(id -u)"
e2e_start_show
e2e_wait_show_window
[[ "$(stat -c '%a %u' "$lockFolder")" == "700 $(id -u)" ]] ||
  e2e_fail "the lock folder is $(stat -c '%a %u' "$lockFolder")"
first=$SHOW_PID
e2e_start_show
e2e_expect_exit 0
SHOW_PID=$first
e2e_key Escape
e2e_expect_exit 0
e2e_pass "without a runtime folder the lock is in a private folder, and a second copy ends"

# Refused: the folder is open to others (anyone can do that), or belongs to another user.
expect_refused() {
  e2e_start_show
  e2e_expect_exit 3
  [[ -z "$(e2e_windows_named '.')" ]] || e2e_fail "$1: a window appeared"
  # Qt may add a warning of its own about the missing runtime folder.
  [[ $(grep -c '^vistrama:' "$E2E_TMP/show.log") -eq 1 ]] &&
    grep -q "^vistrama: cannot take the single-instance lock: $lockFolder" "$E2E_TMP/show.log" ||
    e2e_fail "$1: the program says: $(cat "$E2E_TMP/show.log")"
}
chmod 777 "$lockFolder"
expect_refused "a lock folder open to others"
chmod 700 "$lockFolder"
if [[ $(id -u) -eq 0 ]]; then
  chown 65534:65534 "$lockFolder"
  expect_refused "a lock folder of another user"
  chown 0:0 "$lockFolder"
else
  echo "skip: only the superuser can give the lock folder to another user"
fi
e2e_pass "a lock folder that is not private stops the start with one line and status 3"
