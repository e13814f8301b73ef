# The show summary (P), read through Ctrl+C and the clipboard, stops the timer while it
# is open and restores it on OK; the interval (T), loop-count (L) and jump (J) prompts
# are answered by typing into the input box.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program
e2e_make_three_pictures

# The summary as the box copies it: enabled, interval, loop limit, loops done, picture
# count, current number, current picture's file.
summary() {
  local path
  path="$(e2e_windows_path "$E2E_PICTURES")\\$7"
  printf -- '---------------------------\r\n參數說明\r\n---------------------------\r\n'
  printf -- 'Vistrama的目前的參數:\r\n\r\n'
  printf -- '自動展示 = %s\r\n\r\n' "$1"
  printf -- '自動展示時間間隔 = %s (Sec)\r\n\r\n' "$2"
  printf -- '自動展示循環的次數 = %s (次)\r\n\r\n' "$3"
  printf -- '目前已經循環的次數 = %s (次)\r\n\r\n' "$4"
  printf -- '索引檔中的圖形總數 = %s (張)\r\n\r\n' "$5"
  printf -- '目前圖形的索引號碼 = %s\r\n\r\n' "$6"
  printf -- '目前圖檔路徑與名稱 = C:%s\r\n' "$path"
  printf -- '---------------------------\r\nOK\r\n---------------------------\r\n'
}

expect_summary() {
  local shown expected
  e2e_key p
  e2e_wait_box
  e2e_expect_box_title "參數說明"
  shown=$(e2e_copy_box_text)
  expected=$(summary "$@")
  [[ "$shown" == "$expected" ]] || e2e_fail "the summary reads:
$shown
expected:
$expected"
}

# The prompt's default text is selected, so what is typed replaces it.
answer_prompt() {
  local title=$1 text=$2
  e2e_wait_box
  e2e_expect_box_title "$title"
  e2e_type "$text"
  e2e_key Return
}

expect_picture() {
  local colours=('' '#FF0000' '#00FF00' '#0000FF')
  e2e_expect_pixels "400 300 ${colours[$1]}"
}

# Two pictures, 0.5 s apart, no looping: two ticks would end the show.
e2e_write_index "False,0.5,False,0," one.png two.png
e2e_start_show
e2e_wait_show_window
e2e_key s
expect_summary True 0.5 0 0 2 1 one.png
sleep 2
e2e_expect_running "a tick came while the summary was open"
e2e_key Return
expect_summary True 0.5 0 0 2 1 one.png
e2e_key Return
e2e_expect_exit 0 10
e2e_pass "the summary stops the timer while it is open and restores it on OK"

e2e_write_index "False,3,True,1," one.png two.png three.png
e2e_start_show
e2e_wait_show_window
expect_summary False 3 1 0 3 1 one.png
e2e_key Return

e2e_key t
answer_prompt "自動展示時間間隔調整" 2.5
e2e_key l
answer_prompt "自動展示循環次數的調整" 3
e2e_key j
answer_prompt "跳到圖形索引號碼 = ?" 3
expect_picture 3
expect_summary False 2.5 3 0 3 3 three.png
e2e_key Return
e2e_pass "T sets the interval, L the loop count, J jumps to a picture"

e2e_key Left
expect_picture 2
e2e_key j
answer_prompt "跳到圖形索引號碼 = ?" 7
expect_picture 2
e2e_key j
answer_prompt "跳到圖形索引號碼 = ?" abc
expect_picture 2
expect_summary False 2.5 3 0 3 2 two.png
e2e_key Return
e2e_pass "J out of range or not a number keeps the picture"

e2e_key Escape
e2e_expect_exit 0

# Three pictures, 1 s apart, no looping: the prompts leave the timer running, so the
# show moves on and ends at its third tick while the interval prompt stays open.
e2e_write_index "True,1,False,0," one.png two.png three.png
e2e_start_show
e2e_wait_show_window
e2e_key t
e2e_wait_box
e2e_expect_box_title "自動展示時間間隔調整"
e2e_expect_exit 0 10
e2e_pass "ticks go on while a prompt is open and can end the show"
