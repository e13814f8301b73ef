# Pictures within the pixel limit but large for the codec: a one-colour 16000 x 16000
# PNG, whose codec would keep 768 MB of pixels, is an Invalid picture (481) before any of
# it is decoded; an 8000 x 6000 one (144 MB in the codec) is shown, fitted. What they
# take of memory and time is measured by bench/windows_big_pictures.sh.

mkdir -p "$WIN_TESTS/pictures"
python3 "$(dirname "${BASH_SOURCE[0]}")/one_colour_png.py" "$WIN_TESTS/pictures" 0 128 128
win_write_index huge "False,3,False,0," p16000.png
win_write_index large "False,3,False,0," p8000.png

win_start_show 'C:\tests\huge.vtm'
line=$(win_wait_window '^#32770 \| Vistrama \|' 60)
grep -qF "Run-time error '481':\n\nInvalid picture" <<<"$line" ||
  win_fail "the 16000 x 16000 PNG reads: $line"
win_key Return
win_expect_exit 1
win_pass "a 16000 x 16000 PNG, 768 MB in its codec, is an Invalid picture"

win_start_show 'C:\tests\large.vtm'
# Wine's codec inflates all 144 MB before the window shows: half a minute on a busy
# machine.
win_wait_window '^VistramaForm \| Form1 \| 0,0,800x600' 180 >/dev/null
win_expect_pixels "400 300 #008080" "5 5 #008080" "795 595 #008080"
win_key Escape
win_expect_exit 0
win_pass "an 8000 x 6000 PNG shows at 800 x 600"
