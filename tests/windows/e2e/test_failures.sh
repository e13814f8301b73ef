# What the user sees when the index file or a picture fails: the index's error report,
# and a failing picture in each regime: the standard error message at start-up, on a
# tick and on a mouse button, nothing at all on a key.

# The box's text as the probe shows it: line breaks as \n.
box_text() { win_wait_window "^#32770 \\| $1 \\|"; }

# The standard error message with "Run-time error 'NUMBER':" and DESCRIPTION; OK closes
# it and the program ends with status 1.
expect_standard_error() {
  local line
  line=$(box_text 'Vistrama')
  grep -qF "Run-time error '$1':\n\n$2" <<<"$line" ||
    win_fail "the standard error message reads: $line"
  win_key Return
  win_expect_exit 1
}

# The pictures first: they make the folder of the tests, so that only the index is
# missing whichever scripts ran before.
win_make_picture red.png 400 300 '#FF0000' '#FFFFFF'
win_make_picture green.png 400 300 '#00FF00' '#FFFFFF'
win_make_picture big.png 1600 1200 '#FF0000' '#00FF00' 40
printf 'no picture in here' >"$WIN_TESTS/pictures/text.png"

win_start_show 'C:\tests\missing.vtm'
line=$(box_text 'Error Message')
grep -qF 'IndexFileName=C:\tests\missing.vtm\n\nError Number:53\nError Message:File not found' \
  <<<"$line" || win_fail "the index error report reads: $line"
win_key Return
win_expect_exit 2
win_pass "a missing index file is reported with its path, number and description"


win_write_index bad_first "False,3,False,0," text.png red.png
win_start_show 'C:\tests\bad_first.vtm'
expect_standard_error 481 "Invalid picture"
win_pass "a picture that is none ends the start-up with the standard error message"

win_write_index by_key "False,3,False,0," big.png gone.png green.png
win_start_show 'C:\tests\by_key.vtm'
win_wait_show_window
win_expect_pixels "797 597 #00FF00" "400 300 #FF0000"
win_key Right
# The fitted picture stays, at its natural size from the same corner: its red inside
# now reaches the bottom right of the screen.
win_expect_pixels "2 2 #00FF00" "797 597 #FF0000"
sleep 1
win_windows | grep -q '^#32770' && win_fail "a key command reported a failure"
win_expect_running "after a missing picture reached by a key"
win_key Right
win_expect_pixels "400 300 #00FF00" "100 100 #000000"
win_key Escape
win_expect_exit 0
win_pass "a key command drops the failure of a missing picture and the show goes on"

win_write_index by_mouse "False,3,False,0," red.png gone.png
win_start_show 'C:\tests\by_mouse.vtm'
win_wait_show_window
win_click 400 300 1
expect_standard_error 53 "File not found"
win_pass "a mouse button onto a missing picture ends with the standard error message"

win_write_index by_tick "True,1,False,0," red.png gone.png
win_start_show 'C:\tests\by_tick.vtm'
win_wait_show_window
expect_standard_error 53 "File not found"
win_pass "a tick onto a missing picture ends with the standard error message"
