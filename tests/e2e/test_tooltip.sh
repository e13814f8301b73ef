# The caption is the picture's tooltip: it shows when the pointer rests on the picture,
# next to the pointer, and not over the black area around it.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program
e2e_make_picture one.png 400 300 '#FF0000' '#00FF00' 10
e2e_write_index "False,3,False,0," one.png
e2e_start_show
e2e_wait_show_window

# The position of a visible window on the screen and smaller than it: a tooltip.
tooltip_position() {
  local id info x y
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    info=$(xwininfo -id "$id")
    grep -q 'Width: 800' <<<"$info" && continue
    read -r x y <<<"$(sed -n 's/.*Absolute upper-left [XY]: *\(-\?[0-9]*\)/\1/p' <<<"$info" |
      paste -sd' ')"
    ((x >= 0 && y >= 0)) || continue
    echo "$x $y"
    return 0
  done
}

rest_pointer() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousemove "$(($1 + 2))" "$(($2 + 1))"
  sleep 1.5
}

rest_pointer 20 20
[[ -z "$(tooltip_position)" ]] || e2e_fail "a tooltip shows over the black area"
rest_pointer 400 300
read -r x y <<<"$(tooltip_position)"
[[ -n "${x:-}" ]] || e2e_fail "no tooltip shows over the picture"
((x >= 390 && x <= 440 && y >= 290 && y <= 350)) || e2e_fail "the tooltip stands at $x, $y"
e2e_pass "the caption shows as a tooltip next to the pointer resting on the picture"

e2e_key Escape
e2e_expect_exit 0
