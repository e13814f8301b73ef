# Start-up that goes wrong: a first picture that is missing and a timer interval that
# the timer refuses show the standard error message over the desktop, with no show
# window, and end with a failure status; an index without pictures ends at once with no
# window and no message; without a display the program says so in one line.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program

standard_error() {
  printf -- '---------------------------\r\nVistrama\r\n---------------------------\r\n'
  printf -- "Run-time error '%s':\r\n\r\n%s\r\n" "$1" "$2"
  printf -- '---------------------------\r\nOK\r\n---------------------------\r\n'
}

expect_standard_error() {
  local number=$1 description=$2 shown
  e2e_wait_box
  e2e_expect_box_title "Vistrama"
  [[ -z "$(e2e_windows_named '^Form1$')" ]] || e2e_fail "the show's window is visible"
  shown=$(e2e_copy_box_text)
  [[ "$shown" == "$(standard_error "$number" "$description")" ]] ||
    e2e_fail "the standard error message reads: $shown"
  e2e_key Return
  e2e_expect_exit 1
}

e2e_make_picture there.png 400 300 '#FF0000' '#00FF00'
e2e_write_index "False,3,False,0," missing.png there.png
e2e_start_show
expect_standard_error 53 "File not found"
e2e_pass "a missing first picture shows the standard error message and no show window"

e2e_write_index "True,-1,False,0," there.png
e2e_start_show
expect_standard_error 380 "Invalid property value"
e2e_pass "a negative interval is refused with the standard error message"

e2e_write_index "True,3,False,0,"
e2e_start_show
for ((i = 0; i < 200; i++)); do
  kill -0 "$SHOW_PID" 2>/dev/null || break
  [[ -z "$(e2e_windows_named '.')" ]] || e2e_fail "a window appeared for an empty catalogue"
  sleep 0.05
done
e2e_expect_exit 0
e2e_pass "an index without pictures ends with no window"

status=0
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$VISTRAMA_BIN" 2>&1) || status=$?
[[ $status -ne 0 ]] || e2e_fail "started without a display, the program exited 0"
[[ $(wc -l <<<"$message") -eq 1 && "$message" == *display* ]] ||
  e2e_fail "without a display the program says: $message"
e2e_pass "without a display the program says so in one line"
