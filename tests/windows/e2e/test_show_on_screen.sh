# The sample show from the zip, then where pictures are drawn on the 800 x 600 screen:
# fitted to the width, fitted to the height, unscaled and centred, and wider than the
# screen with the top and bottom cut; the step keys end the show past either end.

win_start_show
win_wait_show_window
# The sample's first picture, 1600 x 1000, fitted to 800 x 500 at y 50: black above and
# below it.
win_expect_pixels "400 20 #000000" "400 580 #000000"
win_expect_running "showing the sample show"
shot="$WIN_TMP/sample.png"
import -window root "$shot"
[[ "$(win_pixel "$shot" 400 55)" != "#000000" && "$(win_pixel "$shot" 400 545)" != "#000000" ]] ||
  win_fail "the sample's first picture does not fill 800 x 500 at y 50"
win_key Escape
win_expect_exit 0
win_pass "the sample show starts with its first picture fitted, and Esc ends it"

win_make_picture wide.png 1600 1200 '#FF0000' '#00FF00' 40
win_make_picture tall.png 600 1000 '#0000FF' '#FFFF00' 40
win_make_picture small.png 400 300 '#FF00FF' '#00FFFF' 10
win_make_picture cut.png 1000 900 '#FFFFFF' '#FF8000' 100
win_write_index fitting "False,3,False,0," wide.png tall.png small.png cut.png

win_start_show 'C:\tests\fitting.vtm'
win_wait_show_window
# Wine's WIC scales nearest-neighbour: edges and sizes are checked, not the blend.
win_expect_pixels "2 2 #00FF00" "797 597 #00FF00" "25 25 #FF0000" "400 300 #FF0000"
win_pass "1600 x 1200 fills the screen"

xdotool mousemove 400 300
win_wait_window '^tooltips_class32 \| Picture 1 \|' >/dev/null
win_pass "the caption shows as the picture's tooltip"

win_key Right
win_expect_pixels "219 300 #000000" "222 300 #FFFF00" "577 300 #FFFF00" "580 300 #000000" \
  "400 2 #FFFF00" "400 597 #FFFF00" "400 300 #0000FF"
win_pass "600 x 1000 is 360 x 600 at x 220"

win_key Right
win_expect_pixels "199 300 #000000" "201 300 #00FFFF" "598 300 #00FFFF" "600 300 #000000" \
  "400 149 #000000" "400 151 #00FFFF" "400 448 #00FFFF" "400 450 #000000" "400 300 #FF00FF"
win_pass "400 x 300 is centred at 200, 150"

win_key Right
win_expect_pixels "400 10 #FF8000" "400 30 #FFFFFF" "400 570 #FFFFFF" "400 590 #FF8000" \
  "10 300 #FF8000" "789 300 #FF8000" "400 300 #FFFFFF"
win_pass "1000 x 900 fills the width, cut at the top and the bottom"

win_key Left
win_expect_pixels "199 300 #000000" "400 300 #FF00FF"
win_key Right
win_expect_pixels "400 300 #FFFFFF"
win_key Right
win_expect_exit 0
win_pass "a step past the last picture ends the show"

win_start_show 'C:\tests\fitting.vtm'
win_wait_show_window
win_expect_pixels "400 300 #FF0000"
win_key Up
win_expect_exit 0
win_pass "a step before the first picture ends the show"

win_write_index margins "False,3,False,0," small.png small.png small.png
win_start_show 'C:\tests\margins.vtm'
win_wait_show_window
win_expect_pixels "400 300 #FF00FF"
win_click 50 50 1 2
win_expect_exit 0
win_pass "a double-click on the black margin ends the show"
