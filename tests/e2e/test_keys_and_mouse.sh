# Stepping with keys and mouse buttons and ending the show: Right past the last picture,
# Left on picture 1, Esc, a double-click; a held key steps once; the mouse steps over
# the picture and over the black area alike.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program
e2e_make_three_pictures
e2e_write_index "False,3,False,0," one.png two.png three.png

# The colour in the middle of the screen tells which picture is shown.
expect_picture() {
  local colours=('' '#FF0000' '#00FF00' '#0000FF')
  e2e_expect_pixels "400 300 ${colours[$1]}"
}

start() {
  e2e_start_show
  e2e_wait_show_window
  expect_picture 1
}

start
e2e_key Right
expect_picture 2
e2e_key Down
expect_picture 3
e2e_key Up
expect_picture 2
e2e_key Right
expect_picture 3
e2e_key Right
e2e_expect_exit 0
e2e_pass "Right through the show and past the last picture ends it"

start
e2e_key Left
e2e_expect_exit 0
e2e_pass "Left on picture 1 ends the show"

start
for key in Return space Home End Prior Next 5 a F1; do e2e_key "$key"; done
e2e_key shift+Right
expect_picture 2
e2e_key Escape
e2e_expect_exit 0
e2e_pass "keys outside the table do nothing, Shift+Right steps, Esc ends the show"

start
xdotool keydown Right
sleep 1.5
xdotool keyup Right
expect_picture 2
sleep 0.5
expect_picture 2
e2e_expect_running "a held key stepped more than once"
e2e_pass "a key held down steps once"

e2e_click 400 300 1
expect_picture 3
e2e_click 20 20 3
expect_picture 2
e2e_click 20 20 2
expect_picture 2
e2e_click 780 580 1
expect_picture 3
e2e_click 400 300 3
expect_picture 2
e2e_pass "left steps on, right steps back, middle shows the picture again, over picture and black alike"

e2e_click 400 300 1 2
e2e_expect_exit 0
e2e_pass "a double-click on the picture ends the show"

start
e2e_click 20 20 1 2
e2e_expect_exit 0
e2e_pass "a double-click on the black area ends the show"
