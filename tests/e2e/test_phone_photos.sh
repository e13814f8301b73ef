# The photos this year's phones and cameras take, 12 to 200 megapixels, as HEIC grids of
# 512 x 512 tiles (as iPhones write them), single HEIC, AVIF and JPEG XL pictures and
# JPEG: each shown fitted to a 1920 x 1080 screen with its four coloured quarters in
# their places.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

if [[ ! -x "${MAKE_GRID_HEIC:-}" ]]; then
  echo "skip: phone photos: make_grid_heic is not built (configure with VISTRAMA_BENCH=ON)"
  exit 0
fi

e2e_start_x 1920x1080
e2e_setup_program

quietly() { "$@" >"$E2E_TMP/encoder.log" 2>&1 || e2e_fail "$1 failed: $(tail -5 "$E2E_TMP/encoder.log")"; }
# Red, green, blue and yellow quarters of WIDTH x HEIGHT as NAME.png, and mirrored, with
# green and yellow on the left, as NAME-m.png, so that each step shows a change.
quarters() {
  quietly "$MAKE_GRID_HEIC" --quarters "$2" "$3" "$E2E_TMP/$1.png"
  [[ "${4:-}" == mirrored ]] && quietly "$E2E_CONVERT" "$E2E_TMP/$1.png" -flop "$E2E_TMP/$1-m.png"
  return 0
}

# Mirrored and not by turns, a 200-megapixel picture last (too large to mirror here).
quarters q24 5712 4284 mirrored
quietly "$MAKE_GRID_HEIC" "$E2E_TMP/q24-m.png" "$E2E_PICTURES/grid24.heic" 60 ultrafast
quietly avifenc -s 10 -j 2 "$E2E_TMP/q24.png" "$E2E_PICTURES/single24.avif"
quietly cjxl -d 1 -e 1 "$E2E_TMP/q24-m.png" "$E2E_PICTURES/single24.jxl"
quietly "$E2E_CONVERT" "$E2E_TMP/q24.png" -quality 90 "$E2E_PICTURES/single24.jpg"
quarters q12 4080 3072 mirrored
quietly cjxl -d 1 -e 1 "$E2E_TMP/q12-m.png" "$E2E_PICTURES/single12.jxl"
quarters q16 4624 3468
quietly heif-enc -q 60 -p preset=ultrafast "$E2E_TMP/q16.png" -o "$E2E_PICTURES/single16.heic"
quarters q6000 6000 4000 mirrored
quietly cjxl -d 1 -e 1 "$E2E_TMP/q6000-m.png" "$E2E_PICTURES/wide24.jxl"
quarters q48 8000 6000
quietly "$MAKE_GRID_HEIC" "$E2E_TMP/q48.png" "$E2E_PICTURES/grid48.heic" 60 ultrafast
quarters q50 8160 6144 mirrored
quietly "$MAKE_GRID_HEIC" "$E2E_TMP/q50-m.png" "$E2E_PICTURES/grid50.heic" 60 ultrafast
quarters q200 16320 12240
quietly "$MAKE_GRID_HEIC" "$E2E_TMP/q200.png" "$E2E_PICTURES/grid200.heic" 60 ultrafast
rm -f "$E2E_TMP"/q*.png

photos=(grid24.heic single24.avif single24.jxl single24.jpg single12.jxl single16.heic
        wide24.jxl grid48.heic grid50.heic grid200.heic)
e2e_write_index "False,3,False,0," "${photos[@]}"

# Every picture here is 4:3 or 3:2, wider than high: the show gives it the screen's
# width and centres it, its height running past the screen's, so its quarters meet at the
# screen's centre.
#   expect_quarters NAME [mirrored]
expect_quarters() {
  local left=480 right=1440
  [[ "${2:-}" == mirrored ]] && left=1440 right=480
  e2e_expect_near $left 270 '#FF0000'
  e2e_expect_near $right 270 '#00FF00'
  e2e_expect_near $left 810 '#0000FF'
  e2e_expect_near $right 810 '#FFFF00'
  e2e_pass "$1: shown in its colours, each quarter in its place"
}

e2e_start_show
e2e_wait_show_window
expect_quarters "${photos[0]}" mirrored
for ((i = 1; i < ${#photos[@]}; i++)); do
  e2e_key Right
  expect_quarters "${photos[i]}" "$( ((i % 2 == 0)) && echo mirrored)"
done
e2e_key Escape
e2e_expect_exit 0
