# Start-up that goes wrong: a first picture that is missing and a timer interval that
# the timer refuses show the standard error message over the desktop, with no show
# window, and end with a failure status; an index without pictures ends at once with no
# window and no message; an index file that is a named pipe is refused at once; without
# a display, or with one that cannot be reached, the program says so in one line and
# exits non-zero without a core; --help and --version answer without a display.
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

mkfifo "$E2E_TMP/pipe.vtm"
e2e_start_show "$E2E_TMP/pipe.vtm"
e2e_wait_box
[[ "$(e2e_copy_box_text)" == *"Error Number:75"* ]] || e2e_fail "the pipe is not refused with 75"
e2e_key Return
e2e_expect_exit 2
e2e_pass "an index file that is a named pipe is refused at once with Path/File access error"

# Runs the program without a usable display: sets STATUS and MESSAGE (its output).
run_without_display() {
  STATUS=0
  MESSAGE=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE "$@" 2>&1) || STATUS=$?
}

expect_one_line_about_display() {
  [[ $STATUS -eq 1 ]] || e2e_fail "$1: exit status $STATUS, expected 1 (output: $MESSAGE)"
  [[ $(wc -l <<<"$MESSAGE") -eq 1 && "$MESSAGE" == vistrama:*display* ]] ||
    e2e_fail "$1: the program says: $MESSAGE"
}

run_without_display env -u DISPLAY "$VISTRAMA_BIN"
expect_one_line_about_display "without a display"
e2e_pass "without a display the program says so in one line"

unused=97
while [[ -e "/tmp/.X11-unix/X$unused" || -e "/tmp/.X$unused-lock" ]]; do unused=$((unused + 1)); done
run_without_display env DISPLAY=":$unused" "$VISTRAMA_BIN"
expect_one_line_about_display "with no X server on :$unused"
[[ "$MESSAGE" == *":$unused"* ]] || e2e_fail "the message does not name the display: $MESSAGE"
e2e_pass "a display that cannot be reached is one line and exit status 1, not a core dump"

run_without_display env -u DISPLAY "$VISTRAMA_BIN" --help
[[ $STATUS -eq 0 && "$MESSAGE" == "Usage: vistrama [INDEX-FILE]"* && "$MESSAGE" == *"man vistrama" ]] ||
  e2e_fail "--help gave status $STATUS: $MESSAGE"
run_without_display env -u DISPLAY "$VISTRAMA_BIN" --version
[[ $STATUS -eq 0 && "$MESSAGE" =~ ^vistrama\ [0-9]+(\.[0-9]+)*$ ]] ||
  e2e_fail "--version gave status $STATUS: $MESSAGE"
e2e_pass "--help and --version answer without a display"
