# The automatic show with looping: two pictures, one start-over. It shows red, green,
# red again after starting over, green, and ends on the tick after that.

win_make_picture red.png 400 300 '#FF0000' '#FFFFFF'
win_make_picture green.png 400 300 '#00FF00' '#FFFFFF'
win_write_index auto "True,2,True,1," red.png green.png

# The screen is watched from the start, so that the first picture is seen however long
# the window takes to appear.
win_start_show 'C:\tests\auto.vtm'
seen=
last=
for ((i = 0; i < 600; i++)); do
  kill -0 "$SHOW_PID" 2>/dev/null || break
  import -window root "$WIN_TMP/auto.png" 2>/dev/null || continue
  colour=$(win_pixel "$WIN_TMP/auto.png" 400 300)
  if [[ "$colour" != "$last" && "$colour" != "#000000" ]]; then
    seen+="$colour "
    last=$colour
  fi
  sleep 0.1
done
win_expect_exit 0 30
[[ "$seen" == "#FF0000 #00FF00 #FF0000 #00FF00 " ]] ||
  win_fail "the pictures came as $seen, not red, green, red, green"
win_pass "the automatic show starts over once and ends after the last picture"
