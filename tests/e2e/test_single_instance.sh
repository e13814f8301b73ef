# Single instance under stress: ten copies started at the same instant show exactly one
# window and the other nine end at once; a copy killed with SIGKILL never blocks the next.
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
