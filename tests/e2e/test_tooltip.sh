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

# A caption of 52 MB, as a picture's metadata can give: the tooltip shows its start, and
# Esc still ends the show at once.
python3 - "$VISTRAMA_PROGRAM_FOLDER/Index.vtm" "$(e2e_windows_path "$E2E_PICTURES")" <<'PY'
import sys
with open(sys.argv[1], "wb") as index:
    index.write(b"False,3,False,0,\r\n" + sys.argv[2].encode() + b",\r\none.png,")
    index.write(b"A very long caption. " * 2_500_000 + b"\r\n")
PY
e2e_start_show
e2e_wait_show_window
rest_pointer 400 300
# Wrapped, a few thousand characters fill the screen: the tooltip is a second window as
# large as the show's.
(($(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l) >= 2)) ||
  e2e_fail "no tooltip shows for the long caption"
e2e_key Escape
e2e_expect_exit 0 10
e2e_pass "a caption of 52 MB shows its start as a tooltip and Esc ends the show"
