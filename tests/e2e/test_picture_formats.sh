# A show that mixes every format a phone, a camera or a scanner writes with JPEG and PNG:
# each picture is seen on the screen in its colour, at its place. The camera's RAW file is
# turned upright by its own orientation, so it stands 300 wide and 400 high.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program

# A 400 x 300 picture of one colour in a white frame, as PNG in the scratch folder.
base() { e2e_make_picture "$1.png" 400 300 "$2" '#FFFFFF' 10; }
quietly() { "$@" >"$E2E_TMP/encoder.log" 2>&1 || e2e_fail "$1 failed: $(cat "$E2E_TMP/encoder.log")"; }

base a '#FF0000' && "$E2E_CONVERT" "$E2E_PICTURES/a.png" -quality 95 "$E2E_PICTURES/a.jpg"
base b '#00FF00'
base c '#0000FF' && quietly heif-enc -q 90 "$E2E_PICTURES/c.png" -o "$E2E_PICTURES/c.heic"
base d '#FFFF00' && quietly avifenc -s 10 "$E2E_PICTURES/d.png" "$E2E_PICTURES/d.avif"
base e '#FF00FF' && quietly cjxl "$E2E_PICTURES/e.png" "$E2E_PICTURES/e.jxl" -d 0
base f '#00FFFF' && "$E2E_CONVERT" "$E2E_PICTURES/f.png" -quality 95 "$E2E_TMP/preview.jpg"
quietly "$E2E_PYTHON" "${BASH_SOURCE[0]%/*}/make_dng.py" "$E2E_TMP/preview.jpg" 6 "$E2E_PICTURES/f.dng"
printf '%s' '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">' \
  '<rect width="400" height="300" fill="#FFFFFF"/>' \
  '<rect x="10" y="10" width="380" height="280" fill="#FF8000"/></svg>' >"$E2E_PICTURES/g.svg"
base h '#8000FF' && "$E2E_CONVERT" "$E2E_PICTURES/h.png" "$E2E_PICTURES/h.ppm"

e2e_write_index "False,3,False,0," a.jpg b.png c.heic d.avif e.jxl f.dng g.svg h.ppm

# A 400 x 300 picture of FILL, centred at 200, 150: its colour inside, black beside it.
expect_landscape() {
  e2e_expect_near 400 300 "$2"
  e2e_expect_near 204 300 '#FFFFFF'
  e2e_expect_pixels "195 300 #000000" "400 145 #000000"
  e2e_pass "$1 shows 400 x 300 in its colour"
}

e2e_start_show
e2e_wait_show_window
expect_landscape JPEG '#FF0000'
for step in 'PNG #00FF00' 'HEIC #0000FF' 'AVIF #FFFF00' 'JPEG-XL #FF00FF'; do
  e2e_key Right
  expect_landscape ${step}
done

e2e_key Right
e2e_expect_near 400 300 '#00FFFF'
e2e_expect_near 254 300 '#FFFFFF'
e2e_expect_pixels "245 300 #000000" "400 95 #000000"
e2e_pass "the DNG shows its preview turned upright, 300 x 400"

e2e_key Right
expect_landscape SVG '#FF8000'

e2e_key Right
expect_landscape PPM '#8000FF'

e2e_key Escape
e2e_expect_exit 0
