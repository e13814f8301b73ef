# Only one copy runs: a second start ends at once, without a box, and the first goes on.

win_make_picture red.png 400 300 '#FF0000' '#FFFFFF'
win_write_index single "False,3,False,0," red.png

win_start_show 'C:\tests\single.vtm'
win_wait_show_window
first=$SHOW_PID
win_start_show 'C:\tests\single.vtm'
win_expect_exit 0
SHOW_PID=$first
win_windows | grep -q '^#32770' && win_fail "the second copy showed a box"
win_expect_running "the first copy, after a second start"
win_expect_pixels "400 300 #FF0000"
win_key Escape
win_expect_exit 0
win_pass "a second copy ends at once and the first runs on"
