# The automatic show: three pictures, 0.2 s apart, looping on with one start-over. The
# show goes through its pictures twice and ends at the sixth tick, so it cannot end
# before 6 x 0.2 s have passed; the upper bound only catches a show that never ends.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program
e2e_make_three_pictures

# Waits for the show to end by itself and checks that it ran for at least MIN seconds;
# the upper bound only catches a show that never ends.
expect_ended_after() {
  local min=$1 what=$2 elapsed
  e2e_expect_exit 0 20
  elapsed=$(e2e_elapsed_since_start)
  awk -v t="$elapsed" -v min="$min" 'BEGIN { exit !(t >= min && t < 15) }' ||
    e2e_fail "the show ended after ${elapsed}s, expected about ${min}s"
  e2e_pass "$what (${elapsed}s)"
}

e2e_write_index "True,0.2,True,1," one.png two.png three.png
e2e_start_show
expect_ended_after 1.2 "the automatic show ends after its sixth tick"

# Looping off: the tick after the last picture ends the show.
e2e_write_index "True,0.2,False,5," one.png two.png three.png
e2e_start_show
expect_ended_after 0.6 "without looping the show ends at the third tick"
