# Hostile picture files reached by every road: as the first picture, by the timer and by
# a mouse button each gives the standard error message with its number and the program
# ends; by a key each fails silently and the show goes on. Those listed with 0 are shown. No run crashes, hangs or
# grows past 300 MB.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_start_x 800x600
e2e_setup_program
e2e_make_picture good.png 400 300 '#FF0000' '#FFFFFF'
mapfile -t cases < <(E2E_CONVERT=$E2E_CONVERT python3 \
  "$(dirname "$VISTRAMA_E2E_LIB")/make_hostile_pictures.py" "$E2E_PICTURES")
limit_kib=$((300 * 1024))

# The peak resident memory of the running show so far.
expect_peak_below_limit() {
  local peak
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$SHOW_PID/status")
  ((peak < limit_kib)) || e2e_fail "$1: peak memory ${peak} KiB"
}

expect_error_box() {
  local name=$1 number=$2 text
  e2e_wait_box 15
  text=$(e2e_copy_box_text)
  [[ "$text" == *"Run-time error '$number':"* ]] || e2e_fail "$name: the box reads $text"
  expect_peak_below_limit "$name"
  e2e_key Return
  e2e_expect_exit 1 15
}

# A file whose side data is hostile but whose picture is sound is shown as the first
# picture, within the memory limit, and the show goes on.
expect_shown() {
  local name=$1
  e2e_write_index "False,3,False,0," "$name" good.png
  e2e_start_show
  e2e_wait_show_window
  expect_peak_below_limit "$name"
  e2e_expect_running "$name: the show ended"
  e2e_key Escape
  e2e_expect_exit 0
  e2e_pass "$name: shown"
}

for entry in "${cases[@]}"; do
  read -r name number <<<"$entry"
  if ((number == 0)); then
    expect_shown "$name"
    continue
  fi

  e2e_write_index "False,3,False,0," "$name" good.png
  e2e_start_show
  expect_error_box "$name first" "$number"
  [[ -z "$(e2e_windows_named '^Form1$')" ]] || e2e_fail "$name: the show window appeared"

  e2e_write_index "True,0.3,False,0," good.png "$name"
  e2e_start_show
  expect_error_box "$name by the timer" "$number"

  e2e_write_index "False,3,False,0," good.png "$name"
  e2e_start_show
  e2e_wait_show_window
  e2e_click 400 300 1
  expect_error_box "$name by the mouse" "$number"
  e2e_pass "$name: error $number first, by the timer and by the mouse"
done

# Every hostile picture in one show, stepped over by keys: each step fails silently and
# the picture on screen stays; the last good picture is reached and the show goes on.
names=()
for entry in "${cases[@]}"; do names+=("${entry%% *}"); done
e2e_make_picture last.png 400 300 '#0000FF' '#FFFFFF'
e2e_write_index "False,3,False,0," good.png "${names[@]}" last.png
e2e_start_show
e2e_wait_show_window
for _ in "${names[@]}"; do
  e2e_key Right
  sleep 0.2
  e2e_expect_running "a key step onto a hostile picture ended the show"
done
e2e_key Right
e2e_expect_pixels "400 300 #0000FF"
[[ -z "$(e2e_windows_named '^Vistrama$')" ]] || e2e_fail "a key step reported its failure"
expect_peak_below_limit "stepping by keys"
e2e_key Escape
e2e_expect_exit 0
e2e_pass "keys step over every hostile picture without a message"
