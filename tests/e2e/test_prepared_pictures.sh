# The picture after the one on the screen is decoded ahead; a file swapped or written
# again after that is shown as it is when the show reaches it, never as it was.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program
e2e_make_three_pictures
e2e_write_index "False,3,False,0," one.png two.png three.png
# Written a day back, so that a file written again at once cannot keep its time.
touch -d '1 day ago' "$E2E_PICTURES"/*.png

start() {
  e2e_start_show
  e2e_wait_show_window
  e2e_expect_pixels "400 300 #FF0000"
  # Time for the next picture to be prepared; the outcome must not depend on it.
  sleep 1
}

start
e2e_make_picture yellow.png 400 300 '#FFFF00' '#FFFFFF'
mv "$E2E_PICTURES/yellow.png" "$E2E_PICTURES/two.png"
e2e_key Right
e2e_expect_pixels "400 300 #FFFF00"
e2e_key Escape
e2e_expect_exit 0
e2e_pass "a file swapped after it was prepared appears as the new file"

e2e_make_picture two.png 400 300 '#00FF00' '#FFFFFF'
touch -d '1 day ago' "$E2E_PICTURES/two.png"
start
e2e_make_picture magenta.png 400 300 '#FF00FF' '#FFFFFF'
cat "$E2E_PICTURES/magenta.png" >"$E2E_PICTURES/two.png"
e2e_key Right
e2e_expect_pixels "400 300 #FF00FF"
sleep 1
e2e_make_picture cyan.png 400 300 '#00FFFF' '#FFFFFF'
mv "$E2E_PICTURES/cyan.png" "$E2E_PICTURES/one.png"
e2e_key Left
e2e_expect_pixels "400 300 #00FFFF"
e2e_key Escape
e2e_expect_exit 0
e2e_pass "a file written again in place, and the picture just left swapped, appear anew"
