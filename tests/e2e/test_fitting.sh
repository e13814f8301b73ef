# Where pictures are drawn on an 800 x 600 screen: fitted to the width, fitted to the
# height, unscaled and centred, and wider than the screen with the top and bottom cut.
# Each picture has a frame of its own colour, so its edges show exactly where it lies.
# On a screen of twice the pixel density (Qt scale factor 2) the same pictures land on
# the same device pixels: a picture pixel is a device pixel.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program
e2e_make_picture wide.png 1600 1200 '#FF0000' '#00FF00' 40
e2e_make_picture tall.png 600 1000 '#0000FF' '#FFFF00' 40
e2e_make_picture small.png 400 300 '#FF00FF' '#00FFFF' 10
e2e_make_picture cut.png 1000 900 '#FFFFFF' '#FF8000' 100
e2e_write_index "False,3,False,0," wide.png tall.png small.png cut.png

for scale in 1 2; do
  export QT_SCALE_FACTOR=$scale
  echo "scale factor $scale"
  e2e_start_show
  e2e_wait_show_window

  geometry=$(xwininfo -id "$SHOW_WINDOW")
  grep -q 'Absolute upper-left X:  0' <<<"$geometry" && grep -q 'Absolute upper-left Y:  0' <<<"$geometry" &&
    grep -q 'Width: 800' <<<"$geometry" && grep -q 'Height: 600' <<<"$geometry" ||
    e2e_fail "the window does not cover the screen: $geometry"
  xprop -id "$SHOW_WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
    e2e_fail "the window asks for a taskbar button"
  e2e_pass "the window covers the screen and stays out of the taskbar"

  # 1600 x 1200: scaled by 0.5 to the whole screen; its 40-pixel frame becomes 20.
  e2e_expect_pixels "2 2 #00FF00" "797 597 #00FF00" "25 25 #FF0000" "400 300 #FF0000"
  e2e_pass "1600 x 1200 fills the screen"

  # 600 x 1000: scaled by 0.6 to 360 x 600 at x 220; black beside it.
  e2e_key Right
  e2e_expect_pixels "219 300 #000000" "222 300 #FFFF00" "577 300 #FFFF00" "580 300 #000000" \
    "400 2 #FFFF00" "400 597 #FFFF00" "400 300 #0000FF"
  e2e_pass "600 x 1000 is 360 x 600 at x 220"

  # 400 x 300: unscaled at 200, 150; black all around.
  e2e_key Right
  e2e_expect_pixels "199 300 #000000" "201 300 #00FFFF" "598 300 #00FFFF" "600 300 #000000" \
    "400 149 #000000" "400 151 #00FFFF" "400 448 #00FFFF" "400 450 #000000" "400 300 #FF00FF"
  e2e_pass "400 x 300 is centred at 200, 150"

  # 1000 x 900: scaled by 0.8 to 800 x 720 at y -60, so 60 of the 80 frame rows are cut
  # above and below and 20 remain.
  e2e_key Right
  e2e_expect_pixels "400 10 #FF8000" "400 30 #FFFFFF" "400 570 #FFFFFF" "400 590 #FF8000" \
    "10 300 #FF8000" "789 300 #FF8000" "400 300 #FFFFFF"
  e2e_pass "1000 x 900 fills the width, cut at the top and the bottom"

  e2e_key Right
  e2e_expect_exit 0
  e2e_pass "a step past the last picture ends the show"
done
