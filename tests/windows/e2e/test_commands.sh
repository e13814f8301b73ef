# The commands through the keyboard and the boxes: Pause and S stop and start the
# timer, J jumps through the input box, T and L set the interval and the number of
# starts-over, P shows the summary; each box with its title and prompt.

win_make_picture red.png 400 300 '#FF0000' '#FFFFFF'
win_make_picture green.png 400 300 '#00FF00' '#FFFFFF'
win_make_picture blue.png 400 300 '#0000FF' '#FFFFFF'
win_write_index commands "True,2,False,0," red.png green.png blue.png

# The colour at the middle of the screen.
middle_colour() {
  import -window root "$WIN_TMP/middle.png"
  win_pixel "$WIN_TMP/middle.png" 400 300
}

# Answers the input box titled TITLE, which must show PROMPT, with TEXT.
answer_box() {
  local title=$1 prompt=$2 text=$3 line
  line=$(win_wait_window "^#32770 \\| $(win_regex_escaped "$title") \\|")
  grep -qF "| $prompt |" <<<"$line" || win_fail "the box \"$title\" reads: $line"
  grep -qF '| 確定 | 取消' <<<"$line" || win_fail "the box \"$title\" lacks 確定 and 取消: $line"
  win_type "$text"
  win_key Return
  win_wait_no_window "^#32770"
}

win_start_show 'C:\tests\commands.vtm'
win_wait_show_window
win_key Pause
paused=$(middle_colour)
sleep 3
[[ "$(middle_colour)" == "$paused" ]] || win_fail "the show moved on while paused"
win_pass "Pause stops the timer"

win_key s
for ((i = 0; i < 50; i++)); do
  [[ "$(middle_colour)" != "$paused" ]] && break
  sleep 0.2
done
[[ "$(middle_colour)" != "$paused" ]] || win_fail "S did not start the timer again"
win_pass "S starts the timer again"

win_key Pause
win_key j
answer_box '跳到圖形索引號碼 = ?' '請輸入圖形索引號碼' 3
win_expect_pixels "400 300 #0000FF"
win_pass "J jumps to the number entered in the input box"

win_key t
answer_box '自動展示時間間隔調整' '請輸入自動展示的時間間隔秒數(0-60)' 1.5
win_key l
answer_box '自動展示循環次數的調整' '請輸入自動展示循環的次數(1-2147483647)' 7
win_key p
line=$(win_wait_window '^#32770 \| 參數說明 \|')
for expected in 'Vistrama的目前的參數:' '自動展示 = False' '自動展示時間間隔 = 1.5 (Sec)' \
  '自動展示循環的次數 = 7 (次)' '索引檔中的圖形總數 = 3 (張)' '目前圖形的索引號碼 = 3' \
  '目前圖檔路徑與名稱 = C:\tests\pictures\blue.png'; do
  grep -qF -- "$expected" <<<"$line" || win_fail "the summary lacks \"$expected\": $line"
done
win_key Return
win_wait_no_window "^#32770"
win_pass "T and L take their answers, and P's summary shows them"

# Esc closes the box as it goes down, and its release reaches the show.
win_key j
win_wait_window '^#32770 ' >/dev/null
win_key Escape
win_expect_exit 0
win_pass "Esc in a prompt closes it and ends the show"
