# Under a window manager (openbox): the show's window covers the whole screen without a
# frame, stays out of the taskbar, has the keyboard, and the summary box opens over it
# and gives the keyboard back when it closes.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_start_wm
e2e_setup_program
e2e_make_picture one.png 400 300 '#FF0000' '#00FF00' 10
e2e_make_picture two.png 400 300 '#0000FF' '#00FF00' 10
e2e_write_index "False,3,False,0," one.png two.png
e2e_start_show
e2e_wait_show_window

geometry=$(xwininfo -id "$SHOW_WINDOW")
grep -q 'Absolute upper-left X:  0' <<<"$geometry" && grep -q 'Absolute upper-left Y:  0' <<<"$geometry" &&
  grep -q 'Width: 800' <<<"$geometry" && grep -q 'Height: 600' <<<"$geometry" ||
  e2e_fail "the window does not cover the screen: $geometry"
state=$(xprop -id "$SHOW_WINDOW" _NET_WM_STATE)
[[ "$state" == *_NET_WM_STATE_SKIP_TASKBAR* && "$state" == *_NET_WM_STATE_FULLSCREEN* ]] ||
  e2e_fail "the window manager holds the window as: $state"
e2e_expect_pixels "0 0 #000000" "799 599 #000000" "199 300 #000000" "201 300 #00FF00" \
  "400 300 #FF0000"
e2e_pass "the window covers the screen, full-screen, black, out of the taskbar"

e2e_key Right
e2e_expect_pixels "400 300 #0000FF"
e2e_pass "keys reach the show"

e2e_key p
e2e_wait_box
e2e_expect_box_title "參數說明"
[[ "$(e2e_copy_box_text)" == *"目前圖形的索引號碼 = 2"* ]] || e2e_fail "the summary was not copied"
e2e_key Return
e2e_key Left
e2e_expect_pixels "400 300 #FF0000"
e2e_pass "the summary box has the keyboard and gives it back"

e2e_key Escape
e2e_expect_exit 0
