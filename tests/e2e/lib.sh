# Shared helpers of the end-to-end tests: a private X server, the program under test in
# throw-away folders, screenshots and pixel checks, keys and clicks. Source it from a
# test script; VISTRAMA_BIN names the executable.
set -euo pipefail

: "${VISTRAMA_BIN:?VISTRAMA_BIN must name the vistrama executable}"

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vistrama-e2e.XXXXXX")
E2E_PIDS=()
SHOW_PID=
SHOW_STATUS=

# ImageMagick by its full path: another convert may stand earlier on PATH.
E2E_CONVERT=/usr/bin/convert
E2E_IMPORT=/usr/bin/import

e2e_cleanup() {
  local pid
  for pid in ${SHOW_PID:-} "${E2E_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in ${SHOW_PID:-} "${E2E_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_fail() {
  echo "FAIL: $*" >&2
  if [[ -s "$E2E_TMP/show.log" ]]; then
    echo "--- program output" >&2
    cat "$E2E_TMP/show.log" >&2
  fi
  exit 1
}

e2e_pass() { echo "ok: $*"; }

# Starts Xvfb on a free display at WIDTHxHEIGHT and points DISPLAY at it; with
# VISTRAMA_E2E_WM=1 in the environment, under a window manager.
e2e_start_x() {
  local size=$1 displayFile="$E2E_TMP/display" i
  rm -f "$displayFile"
  Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp -noreset 9>"$displayFile" \
    >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  for ((i = 0; i < 100; i++)); do
    if [[ -s "$displayFile" ]]; then
      export DISPLAY=":$(tr -d '[:space:]' <"$displayFile")"
      unset WAYLAND_DISPLAY QT_QPA_PLATFORM
      [[ "${VISTRAMA_E2E_WM:-}" == 1 ]] && e2e_start_wm
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts a window manager on the display (openbox unless WM names another, such as
# icewm), unless one runs there, and waits until it manages windows.
e2e_start_wm() {
  local wm=${1:-openbox}
  wm_running && return 0
  case "$wm" in
    openbox) openbox --sm-disable >"$E2E_TMP/wm.log" 2>&1 & ;;
    *) "$wm" >"$E2E_TMP/wm.log" 2>&1 & ;;
  esac
  E2E_PIDS+=($!)
  local i
  for ((i = 0; i < 100; i++)); do
    wm_running && return 0
    sleep 0.1
  done
  e2e_fail "$wm did not start"
}

# The program's folder (where Index.vtm is read), its lock file and the shell's data
# folders all lie in the test's own folder, never in the real home.
e2e_setup_program() {
  export VISTRAMA_PROGRAM_FOLDER="$E2E_TMP/program"
  export VISTRAMA_LOCK_FILE="$E2E_TMP/vistrama.lock"
  export XDG_DATA_HOME="$E2E_TMP/data"
  export XDG_CONFIG_HOME="$E2E_TMP/config"
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  mkdir -p "$VISTRAMA_PROGRAM_FOLDER" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  E2E_PICTURES="$E2E_TMP/pictures"
  mkdir -p "$E2E_PICTURES"
}

# The Windows form of a host path, as the show sees it: C: stands for the root.
e2e_windows_path() { printf '%s' "${1//\//\\}"; }

# Writes Index.vtm into the program's folder: the header fields given, then the
# pictures folder, then one record per picture name (caption "Picture <n>").
#   e2e_write_index "False,3,False,0," a.png b.png
e2e_write_index() {
  local header=$1 n=0 name
  shift
  {
    printf '%s\r\n' "$header"
    printf '%s,\r\n' "$(e2e_windows_path "$E2E_PICTURES")"
    for name in "$@"; do
      n=$((n + 1))
      printf '%s,"Picture %d"\r\n' "$name" "$n"
    done
  } >"$VISTRAMA_PROGRAM_FOLDER/Index.vtm"
}

# A PNG picture of WIDTHxHEIGHT filled with FILL inside a BORDER-coloured frame of
# FRAME pixels: sharp edges that tell exactly where the picture is drawn.
e2e_make_picture() {
  local name=$1 width=$2 height=$3 fill=$4 border=$5 frame=${6:-20}
  "$E2E_CONVERT" -size "${width}x${height}" "xc:$border" -fill "$fill" \
    -draw "rectangle $frame,$frame $((width - frame - 1)),$((height - frame - 1))" \
    "PNG24:$E2E_PICTURES/$name"
}

# A show of one picture: a red one in FOLDER/pics, listed by FOLDER/trip.vtm, whose drive
# prefix is FOLDER.
#   e2e_make_trip_show FOLDER
e2e_make_trip_show() {
  E2E_PICTURES="$1/pics"
  mkdir -p "$E2E_PICTURES"
  e2e_make_picture red.png 200 100 '#FF0000' '#FF0000'
  printf 'False,3,False,0,%s\r\n\\pics,\r\nred.png,Red\r\n' "$1" >"$1/trip.vtm"
}

# Three 400x300 pictures, one.png red, two.png green and three.png blue, in white frames.
e2e_make_three_pictures() {
  e2e_make_picture one.png 400 300 '#FF0000' '#FFFFFF'
  e2e_make_picture two.png 400 300 '#00FF00' '#FFFFFF'
  e2e_make_picture three.png 400 300 '#0000FF' '#FFFFFF'
}

# Starts the program with the given arguments in the background.
e2e_start_show() {
  local started
  started=$(date +%s.%N)
  "$VISTRAMA_BIN" "$@" >"$E2E_TMP/show.log" 2>&1 &
  SHOW_PID=$!
  SHOW_WINDOW=
  SHOW_STARTED=$started
}

# Waits for the program to end and sets SHOW_STATUS; fails after TIMEOUT seconds.
e2e_wait_exit() {
  local timeout=${1:-10} i
  for ((i = 0; i < timeout * 20; i++)); do
    if ! kill -0 "$SHOW_PID" 2>/dev/null; then
      SHOW_STATUS=0
      wait "$SHOW_PID" || SHOW_STATUS=$?
      SHOW_PID=
      return 0
    fi
    sleep 0.05
  done
  e2e_fail "the program still runs after ${timeout}s"
}

e2e_expect_exit() {
  local expected=$1 timeout=${2:-10}
  e2e_wait_exit "$timeout"
  [[ "$SHOW_STATUS" == "$expected" ]] || e2e_fail "exit status $SHOW_STATUS, expected $expected"
}

e2e_expect_running() {
  kill -0 "$SHOW_PID" 2>/dev/null || e2e_fail "the program has ended: $*"
}

# The ids of the visible windows whose title matches the extended regular expression.
e2e_windows_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }

# Waits for a visible window whose title matches and prints its id.
e2e_wait_window() {
  local pattern=$1 timeout=${2:-10} i ids
  for ((i = 0; i < timeout * 10; i++)); do
    ids=$(e2e_windows_named "$pattern")
    if [[ -n "$ids" ]]; then
      printf '%s\n' "$ids" | head -n 1
      return 0
    fi
    kill -0 "$SHOW_PID" 2>/dev/null || e2e_fail "the program ended before a window \"$pattern\" appeared"
    sleep 0.1
  done
  e2e_fail "no window \"$pattern\" within ${timeout}s"
}

# Waits for the show's window and for it to be drawn and have the keyboard.
e2e_wait_show_window() {
  SHOW_WINDOW=$(e2e_wait_window '^Form1$' "${1:-10}")
  local i
  for ((i = 0; i < 50; i++)); do
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$SHOW_WINDOW" ]] && break
    sleep 0.1
  done
  sleep 0.3
}

# Waits for a visible window of the program other than the show's window, a box, and
# sets BOX_WINDOW. Each window is told by its own title, so that a show window that is
# still being mapped is never taken for a box.
e2e_wait_box() {
  local timeout=${1:-10} i id
  for ((i = 0; i < timeout * 10; i++)); do
    for id in $(xdotool search --all --onlyvisible --pid "$SHOW_PID" --name '.' 2>/dev/null); do
      if [[ "$(xdotool getwindowname "$id" 2>/dev/null)" != Form1 ]]; then
        BOX_WINDOW=$id
        sleep 0.3
        return 0
      fi
    done
    kill -0 "$SHOW_PID" 2>/dev/null || e2e_fail "the program ended before a box appeared"
    sleep 0.1
  done
  e2e_fail "no box within ${timeout}s"
}

# The title of a window, as UTF-8 text.
e2e_window_title() {
  LC_ALL=C.UTF-8 xprop -id "$1" _NET_WM_NAME | sed -n 's/^[^"]*"\(.*\)"$/\1/p'
}

# Fails unless the box has the given title.
e2e_expect_box_title() {
  local title
  title=$(e2e_window_title "$BOX_WINDOW")
  [[ "$title" == "$1" ]] || e2e_fail "the box is titled \"$title\", expected \"$1\""
}

e2e_screenshot() { "$E2E_IMPORT" -silent -window root "$1"; }

# The colour of one pixel of a picture file as #RRGGBB.
e2e_pixel() {
  "$E2E_CONVERT" "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
    sed -n '2s/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'a-f' 'A-F'
}

# Checks pixels of the screen: each argument is "X Y #RRGGBB". Polls the screen until
# every pixel has its colour, so a picture still being drawn gets its time.
e2e_expect_pixels() {
  local shot="$E2E_TMP/screen.png" i check x y colour actual bad
  for ((i = 0; i < 30; i++)); do
    e2e_screenshot "$shot"
    bad=
    for check in "$@"; do
      read -r x y colour <<<"$check"
      actual=$(e2e_pixel "$shot" "$x" "$y")
      [[ "$actual" == "${colour^^}" ]] || bad+=" ($x,$y) is $actual, not $colour;"
    done
    [[ -z "$bad" ]] && return 0
    sleep 0.2
  done
  cp "$shot" "${E2E_KEEP_SHOT:-/tmp}/vistrama-e2e-failed.png" 2>/dev/null || true
  e2e_fail "screen pixels:$bad"
}

# Polls the screen until the pixel at X Y is within 24 of #RRGGBB in each channel.
e2e_expect_near() {
  local x=$1 y=$2 want=$3 shot="$E2E_TMP/near.png" i actual
  for ((i = 0; i < 30; i++)); do
    e2e_screenshot "$shot"
    actual=$(e2e_pixel "$shot" "$x" "$y")
    if [[ -n "$actual" ]] && (( 
      ${#actual} == 7 &&
      (16#${actual:1:2} - 16#${want:1:2}) ** 2 <= 576 &&
      (16#${actual:3:2} - 16#${want:3:2}) ** 2 <= 576 &&
      (16#${actual:5:2} - 16#${want:5:2}) ** 2 <= 576 )); then
      return 0
    fi
    sleep 0.2
  done
  e2e_fail "($x,$y) is $actual, not near $want"
}

e2e_key() { xdotool key --clearmodifiers "$@"; }

e2e_type() { xdotool type --delay 30 "$1"; }

# Clicks a mouse button (1 left, 2 middle, 3 right) at X Y; REPEAT 2 double-clicks.
e2e_click() {
  local x=$1 y=$2 button=$3 repeat=${4:-1}
  xdotool mousemove "$x" "$y"
  sleep 0.1
  xdotool click --repeat "$repeat" --delay 60 "$button"
}

# The text that the box with the keyboard copies on Ctrl+C. Ctrl+C is pressed again now
# and then until the clipboard has text, since a loaded machine may give the box the
# keyboard only after the first press.
e2e_copy_box_text() {
  # xclip stays behind to serve the selection: it must not hold the caller's output open.
  printf '' | xclip -selection clipboard -i >/dev/null 2>&1
  local i text
  for ((i = 0; i < 150; i++)); do
    ((i % 10 == 0)) && e2e_key ctrl+c
    text=$(xclip -o -selection clipboard 2>/dev/null || true)
    if [[ -n "$text" ]]; then
      printf '%s' "$text"
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "the box copied nothing to the clipboard within 15 s"
}

e2e_elapsed_since_start() {
  awk -v now="$(date +%s.%N)" -v start="$SHOW_STARTED" 'BEGIN { printf "%.2f\n", now - start }'
}

# The system's Python, straight: a version manager's shim on PATH takes a second or more
# to start on a busy machine.
E2E_PYTHON=/usr/bin/python3
[[ -x "$E2E_PYTHON" ]] || E2E_PYTHON=python3

# Prints the pids of the processes that run the executable PROGRAM (its resolved path,
# as /proc/PID/exe names it) with exactly the ARGUMENTS given. One pass over /proc,
# whatever bytes the names hold.
e2e_pids_running() {
  "$E2E_PYTHON" - "$@" <<'PYTHON'
import os, sys
program, arguments = sys.argv[1], sys.argv[2:]
for pid in filter(str.isdigit, os.listdir("/proc")):
    try:
        if os.readlink(f"/proc/{pid}/exe") != program:
            continue
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            argv = cmdline.read().split(b"\0")[:-1]
    except OSError:
        continue
    if [os.fsdecode(a) for a in argv[1:]] == arguments:
        print(pid)
PYTHON
}

# Waits up to TIMEOUT seconds for a process of PROGRAM with ARGUMENT and sets FOUND_PID.
#   e2e_wait_process TIMEOUT PROGRAM ARGUMENT...
e2e_wait_process() {
  local deadline=$((SECONDS + $1))
  shift
  FOUND_PID=
  while ((SECONDS < deadline)); do
    FOUND_PID=$(e2e_pids_running "$@" | head -n 1)
    [[ -n "$FOUND_PID" ]] && return 0
    sleep 0.1
  done
  return 1
}

# Waits for PROGRAM to run with FILE as its one argument and for its show's window, and
# sets SHOW_PID; on failure says that HOW started none, with the text of LOG.
#   e2e_wait_show_of PROGRAM FILE HOW [LOG]
e2e_wait_show_of() {
  e2e_wait_process 15 "$1" "$2" ||
    e2e_fail "$3 started no \"$1\" with the file: $(cat "${4:-/dev/null}")"
  SHOW_PID=$FOUND_PID
  e2e_wait_show_window
}

# Ends the show of SHOW_PID, which another program started, with Esc.
e2e_end_show_with_escape() {
  e2e_key Escape
  local deadline=$((SECONDS + 10))
  while kill -0 "$SHOW_PID" 2>/dev/null; do
    ((SECONDS < deadline)) || e2e_fail "the show did not end on Esc"
    sleep 0.1
  done
  SHOW_PID=
}

# The set-up of a registration test: the program's real path in `bin`; a folder beside
# it for copies of the program in `folders` (on the build's fixed disk, since a program
# on a RAM disk registers nothing), removed at the end; a home and runtime folder of the
# test's own, without session bus, virtual file systems or a desktop's settings (gio
# then opens files by itself); an X server; and `trip`, a show of one red picture, with
# empty.vtm, a show without pictures, beside it.
e2e_registration_session() {
  bin=$(readlink -f "$VISTRAMA_BIN")
  folders=$(mktemp -d "$(dirname "$bin")/e2e-$1.XXXXXX")
  trap 'e2e_cleanup; rm -rf "$folders"' EXIT
  export HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  export VISTRAMA_LOCK_FILE="$E2E_TMP/vistrama.lock"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-bus" GIO_USE_VFS=local
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  unset VISTRAMA_PROGRAM_FOLDER XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
    GNOME_DESKTOP_SESSION_ID
  e2e_start_x 800x600
  e2e_make_trip_show "$E2E_TMP/shows"
  trip="$E2E_TMP/shows/trip.vtm"
  printf 'False,3,False,0,\r\n' >"$E2E_TMP/empty.vtm"
}
