# A picture that cannot be loaded: reached by a key, the step fails without a message
# and the next step goes on past it; reached by a mouse button or by the timer, the
# standard error message is shown and the program ends when it is closed.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program
e2e_make_picture one.png 400 300 '#FF0000' '#FFFFFF'
e2e_make_picture three.png 400 300 '#0000FF' '#FFFFFF'
e2e_write_index "False,3,False,0," one.png missing.png three.png

expect_file_not_found() {
  e2e_wait_box
  e2e_expect_box_title "Vistrama"
  [[ "$(e2e_copy_box_text)" == *"Run-time error '53':"*"File not found"* ]] ||
    e2e_fail "the box does not report File not found"
  e2e_key Return
  e2e_expect_exit 1
}

e2e_start_show
e2e_wait_show_window
e2e_key Right
sleep 1
e2e_expect_running "a key step onto a missing picture ended the show"
[[ -z "$(e2e_windows_named '^Vistrama$')" ]] || e2e_fail "a key step reported its failure"
e2e_expect_pixels "400 300 #FF0000"
e2e_key Right
e2e_expect_pixels "400 300 #0000FF"
e2e_pass "a key step onto a missing picture fails silently and the next step goes past it"

e2e_click 400 300 3
expect_file_not_found
e2e_pass "a mouse step onto a missing picture shows the standard error message and ends"

e2e_write_index "True,0.5,False,0," one.png missing.png three.png
e2e_start_show
expect_file_not_found
e2e_pass "a tick onto a missing picture shows the standard error message and ends"
