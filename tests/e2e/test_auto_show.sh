# The automatic show: three pictures, 0.2 s apart, looping on with one start-over. The
# show goes through its pictures twice and ends at the sixth tick, so it cannot end
# before 6 x 0.2 s have passed; the upper bound only catches a show that never ends.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program
e2e_make_picture one.png 400 300 '#FF0000' '#FFFFFF'
e2e_make_picture two.png 400 300 '#00FF00' '#FFFFFF'
e2e_make_picture three.png 400 300 '#0000FF' '#FFFFFF'
e2e_write_index "True,0.2,True,1," one.png two.png three.png
e2e_start_show
e2e_expect_exit 0 20
elapsed=$(e2e_elapsed_since_start)
awk -v t="$elapsed" 'BEGIN { exit !(t >= 1.2 && t < 15) }' ||
  e2e_fail "the show ended after ${elapsed}s, expected about 1.2s"
e2e_pass "the automatic show ends after its sixth tick (${elapsed}s)"

# Looping off: the tick after the last picture ends the show.
e2e_write_index "True,0.2,False,5," one.png two.png three.png
e2e_start_show
e2e_expect_exit 0 20
elapsed=$(e2e_elapsed_since_start)
awk -v t="$elapsed" 'BEGIN { exit !(t >= 0.6 && t < 15) }' ||
  e2e_fail "the show ended after ${elapsed}s, expected about 0.6s"
e2e_pass "without looping the show ends at the third tick (${elapsed}s)"
