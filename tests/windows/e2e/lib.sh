# Shared helpers of the Windows end-to-end tests. run.sh prepares one Wine prefix with
# Vistrama unpacked at C:\Vistrama, an X server at 800 x 600 without a window manager
# and a persistent wineserver, and sources each test script in a subshell with:
#   WIN_TMP     a scratch folder of this run (host path)
#   WIN_PROBE   wine_probe.exe (host path)
#   WIN_SETUP   Vistrama-setup.exe (host path)
#   WINEPREFIX  the prefix; C:\tests is "$WINEPREFIX/drive_c/tests"
set -euo pipefail

WIN_TESTS="$WINEPREFIX/drive_c/tests"
WIN_PROGRAM='C:\Vistrama\Vistrama.exe'
SHOW_PID=
SHOW_STATUS=

win_fail() {
  echo "FAIL: $*" >&2
  echo "--- windows" >&2
  win_windows >&2 || true
  [[ -n "${SHOW_PID:-}" ]] && kill "$SHOW_PID" 2>/dev/null
  exit 1
}

win_pass() { echo "ok: $*"; }

# Every visible top-level window: class | title | position and size | child texts.
win_windows() { wine "$WIN_PROBE" windows 2>/dev/null | tr -d '\r'; }

# Starts Vistrama with the given arguments in the background, as Wine builds a command
# line from them.
win_start_show() {
  wine "$WIN_PROGRAM" "$@" >/dev/null 2>&1 &
  SHOW_PID=$!
}

# Waits for the show's window, over the whole screen, and for its first paint. With
# SHOW_PID empty (a program the shell started) it only waits.
win_wait_show_window() {
  local i
  for ((i = 0; i < 300; i++)); do
    win_windows | grep -q '^VistramaForm | Form1 | 0,0,800x600' && { sleep 0.5; return 0; }
    [[ -z "$SHOW_PID" ]] || kill -0 "$SHOW_PID" 2>/dev/null ||
      win_fail "the program ended before its window appeared"
    sleep 0.1
  done
  win_fail "no window Form1 over the screen within 30 s"
}

# Waits for the program to end and sets SHOW_STATUS; fails after TIMEOUT seconds.
win_wait_exit() {
  local timeout=${1:-20} i
  for ((i = 0; i < timeout * 10; i++)); do
    if ! kill -0 "$SHOW_PID" 2>/dev/null; then
      SHOW_STATUS=0
      wait "$SHOW_PID" || SHOW_STATUS=$?
      SHOW_PID=
      return 0
    fi
    sleep 0.1
  done
  win_fail "the program still runs after ${timeout} s"
}

win_expect_exit() {
  win_wait_exit "${2:-20}"
  [[ "$SHOW_STATUS" == "$1" ]] || win_fail "exit status $SHOW_STATUS, expected $1"
}

win_expect_running() {
  kill -0 "$SHOW_PID" 2>/dev/null || win_fail "the program has ended: $*"
}

# Waits for a visible window whose probe line matches the extended regular expression
# and prints that line.
win_wait_window() {
  local pattern=$1 timeout=${2:-20} i line
  for ((i = 0; i < timeout * 5; i++)); do
    line=$(win_windows | grep -E -- "$pattern" | head -n 1 || true)
    [[ -n "$line" ]] && { printf '%s\n' "$line"; return 0; }
    sleep 0.2
  done
  win_fail "no window matching \"$pattern\" within ${timeout} s"
}

# TEXT with the characters that extended regular expressions give a meaning escaped.
win_regex_escaped() { sed 's/[][\.*^$?+(){}|/]/\\&/g' <<<"$1"; }

# Waits until no visible window matches.
win_wait_no_window() {
  local pattern=$1 i
  for ((i = 0; i < 100; i++)); do
    win_windows | grep -q -E -- "$pattern" || return 0
    sleep 0.2
  done
  win_fail "a window matching \"$pattern\" stays open"
}

# The colour of one pixel of a screenshot, as #RRGGBB.
win_pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
    sed -n '2s/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'a-f' 'A-F'
}

# Checks pixels of the screen: each argument is "X Y #RRGGBB". Polls the screen until
# every pixel has its colour, so a picture still being drawn gets its time.
win_expect_pixels() {
  local shot="$WIN_TMP/screen.png" i check x y colour actual bad
  for ((i = 0; i < 50; i++)); do
    import -window root "$shot"
    bad=
    for check in "$@"; do
      read -r x y colour <<<"$check"
      actual=$(win_pixel "$shot" "$x" "$y")
      [[ "$actual" == "${colour^^}" ]] || bad+=" ($x,$y) is $actual, not $colour;"
    done
    [[ -z "$bad" ]] && return 0
    sleep 0.2
  done
  cp "$shot" "$WIN_TMP/failed.png" 2>/dev/null || true
  win_fail "screen pixels:$bad"
}

win_key() { xdotool key "$@"; }

win_type() { xdotool type --delay 50 "$1"; }

win_click() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click --repeat "${4:-1}" --delay 80 "$3"
}

# A PNG picture of WIDTHxHEIGHT in C:\tests\pictures filled with FILL inside a
# BORDER-coloured frame of FRAME pixels: sharp edges that tell where it is drawn.
win_make_picture() {
  local name=$1 width=$2 height=$3 fill=$4 border=$5 frame=${6:-20}
  mkdir -p "$WIN_TESTS/pictures"
  convert -size "${width}x${height}" "xc:$border" -fill "$fill" \
    -draw "rectangle $frame,$frame $((width - frame - 1)),$((height - frame - 1))" \
    "PNG24:$WIN_TESTS/pictures/$name"
}

# Writes C:\tests\NAME.vtm: the header fields given, the folder \tests\pictures, then
# one record per picture name (caption "Picture <n>").
win_write_index() {
  local name=$1 header=$2 n=0 picture
  shift 2
  mkdir -p "$WIN_TESTS"
  {
    printf '%s\r\n' "$header"
    printf '\\tests\\pictures,\r\n'
    for picture in "$@"; do
      n=$((n + 1))
      printf '%s,"Picture %d"\r\n' "$picture" "$n"
    done
  } >"$WIN_TESTS/$name.vtm"
}
