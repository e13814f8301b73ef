# The sample show that the build writes starts, shows its first picture with the caption
# as a tooltip and its summary on P. With VISTRAMA_SCREENSHOTS naming a folder, the two
# views are saved there as show.png and summary.png (the README's pictures).
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

sample="$(dirname "$VISTRAMA_BIN")/Index.vtm"
[[ -f "$sample" ]] || e2e_fail "no sample show at $sample"

e2e_start_x 800x600
e2e_setup_program
e2e_start_show "$sample"
e2e_wait_show_window
# The sample show moves on by itself; the views are taken on its first picture.
e2e_key Pause

# Saves the screen as NAME.png in the screenshots' folder, in 256 colours and without
# the times that would make every refresh a change.
keep_screen() {
  [[ -n "${VISTRAMA_SCREENSHOTS:-}" ]] || return 0
  mkdir -p "$VISTRAMA_SCREENSHOTS"
  e2e_screenshot "$E2E_TMP/$1-full.png"
  "$E2E_CONVERT" "$E2E_TMP/$1-full.png" -strip -colors 256 \
    -define png:exclude-chunks=date,time "PNG8:$VISTRAMA_SCREENSHOTS/$1.png"
}

# The id of a visible window smaller than the screen: the tooltip.
tooltip_window() {
  local id
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    xwininfo -id "$id" | grep -q 'Width: 800' || {
      echo "$id"
      return 0
    }
  done
}

# The pointer rests on the picture, moved a little now and then, until the tooltip shows.
tooltip=
for ((i = 0; i < 60; i++)); do
  ((i % 10 == 0)) && xdotool mousemove 400 $((300 + i / 10))
  sleep 0.25
  tooltip=$(tooltip_window)
  [[ -z "$tooltip" ]] || break
done
[[ -n "$tooltip" ]] || e2e_fail "no caption showed over the sample show's first picture"
e2e_expect_running "the sample show ended on its first picture"
keep_screen show
e2e_pass "the sample show's first picture shows its caption"

e2e_key p
e2e_wait_box
e2e_expect_box_title "參數說明"
keep_screen summary
e2e_pass "the sample show's summary opens on P"

e2e_key Return
e2e_wait_show_window
e2e_key Escape
e2e_expect_exit 0
