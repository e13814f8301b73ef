# The show on the desktops people have, one row each: a fractional scale factor, two
# monitors either way round with and without a window manager, two window managers, a
# Wayland compositor, and desktops that cannot show anything. Each row prints the
# picture's rectangle as measured on the screen and the monitor the jump prompt opened
# on. The picture is 800 x 600 with a one-pixel frame of its own colour, so that its
# rectangle and a one-to-one drawing of its pixels both show in a screenshot.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

e2e_setup_program
e2e_make_picture one.png 800 600 '#FF0000' '#00FF00' 1
e2e_make_picture two.png 800 600 '#0000FF' '#00FF00' 1
e2e_write_index "False,3,False,0," one.png two.png

# The rectangle of everything that is not black on the screen, as WxH+X+Y.
picture_rectangle() {
  local shot="$E2E_TMP/desk.png" i rectangle
  for ((i = 0; i < 30; i++)); do
    e2e_screenshot "$shot"
    rectangle=$("$E2E_CONVERT" "$shot" -bordercolor black -border 1 -format '%@' info:)
    [[ "$rectangle" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] &&
      ((BASH_REMATCH[1] > 1)) && break
    sleep 0.2
  done
  printf '%sx%s+%s+%s' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" $((BASH_REMATCH[3] - 1)) \
    $((BASH_REMATCH[4] - 1))
}

# Fails unless the picture is 800 x 600 at X Y, drawn one picture pixel a device pixel:
# its frame is exactly the outermost row and column on every side.
expect_picture_at() {
  local x=$1 y=$2 rectangle
  rectangle=$(picture_rectangle)
  [[ "$rectangle" == "800x600+$x+$y" ]] ||
    e2e_fail "the picture is drawn at $rectangle, expected 800x600+$x+$y"
  e2e_expect_pixels "$x $y #00FF00" "$((x + 799)) $((y + 599)) #00FF00" \
    "$((x + 1)) $((y + 1)) #FF0000" "$((x + 798)) $((y + 598)) #FF0000"
  PICTURE=$rectangle
}

# The centre of a window, as "X Y".
window_centre() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print int(x + w / 2), int(y + h / 2)}'
}

# Opens the jump prompt, fails unless its centre lies within a few pixels of X Y, and
# ends the show with a quick tap of Esc on it.
expect_prompt_centred_at() {
  local x=$1 y=$2 centre cx cy
  e2e_key j
  e2e_wait_box
  read -r cx cy <<<"$(window_centre "$BOX_WINDOW")"
  ((cx - x < 40 && x - cx < 40 && cy - y < 40 && y - cy < 40)) ||
    e2e_fail "the prompt is centred at $cx, $cy, expected $x, $y"
  xdotool key --delay 1 Escape
  e2e_expect_exit 0
}

stop_x() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  E2E_PIDS=()
}

# Fractional scale factors on a 3840 x 2160 screen: the picture is centred to the device
# pixel and drawn one to one.
for scaling in "Xft.dpi 144" "QT_SCALE_FACTOR 1.75" "QT_SCALE_FACTOR 1.25"; do
  e2e_start_x 3840x2160
  unset QT_SCALE_FACTOR
  case "$scaling" in
    Xft.dpi*) echo "Xft.dpi: ${scaling#* }" | xrdb -merge ;;
    *) export QT_SCALE_FACTOR=${scaling#* } ;;
  esac
  e2e_start_show
  e2e_wait_show_window
  expect_picture_at 1520 780
  expect_prompt_centred_at 1920 1080
  e2e_pass "scale ($scaling): picture $PICTURE, the prompt on the one monitor"
  unset QT_SCALE_FACTOR
  stop_x
done

# Two monitors on one X screen, LEFT 1920 x 1080 at 0, 0 and RIGHT 2560 x 1440 beside it,
# as xrandr --setmonitor makes them. The X server forgets a monitor when the client that
# made it disconnects, so a client of the test's own makes them and stays connected.
hold_monitors() {
  "$E2E_PYTHON" - "$1" <<'PYTHON' &
import ctypes, sys, time
x, randr = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXrandr.so.2")
class Monitor(ctypes.Structure):
    _fields_ = [(n, ctypes.c_ulong if n == "name" else ctypes.c_int) for n in
                ("name", "primary", "automatic", "noutput", "x", "y", "width", "height",
                 "mwidth", "mheight")] + [("outputs", ctypes.c_void_p)]
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = x.XInternAtom.restype = ctypes.c_ulong
randr.XRRAllocateMonitor.restype = ctypes.POINTER(Monitor)
display = ctypes.c_void_p(x.XOpenDisplay(None))
root = ctypes.c_ulong(x.XDefaultRootWindow(display))
for name, geometry in (("LEFT", (0, 0, 1920, 1080)), ("RIGHT", (1920, 0, 2560, 1440))):
    monitor = randr.XRRAllocateMonitor(display, 0).contents
    monitor.name = x.XInternAtom(display, name.encode(), 0)
    monitor.primary = int(name == sys.argv[1])
    monitor.x, monitor.y, monitor.width, monitor.height = geometry
    monitor.mwidth, monitor.mheight = geometry[2] * 254 // 960, geometry[3] * 254 // 960
    randr.XRRSetMonitor(display, root, ctypes.byref(monitor))
x.XSync(display, 0)
while True:
    time.sleep(60)
PYTHON
  E2E_PIDS+=($!)
  local i
  for ((i = 0; i < 100; i++)); do
    [[ $(xrandr --listmonitors | grep -c -E ' \*?(LEFT|RIGHT) ') == 2 ]] && return 0
    sleep 0.1
  done
  return 1
}
# With neither primary the show takes the monitor under the pointer, here LEFT.
for primary in RIGHT LEFT neither; do
  for wm in none openbox; do
    e2e_start_x 4480x1440
    if ! hold_monitors "$primary"; then
      echo "skip: two monitors: this X server does not take RandR monitors"
      stop_x
      break 2
    fi
    [[ "$wm" == none ]] || e2e_start_wm "$wm"
    [[ "$primary" == neither ]] && xdotool mousemove 300 300
    e2e_start_show
    e2e_wait_show_window
    if [[ "$primary" != RIGHT ]]; then
      geometry="1920x1080+0+0" picture=(560 240) centre=(960 540)
    else
      geometry="2560x1440+1920+0" picture=(2800 420) centre=(3200 720)
    fi
    actual=$(xwininfo -id "$SHOW_WINDOW" | awk '/Absolute upper-left X/ {x = $4}
      /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
      END {print w "x" h "+" x "+" y}')
    [[ "$actual" == "$geometry" ]] || e2e_fail "the window covers $actual, not $primary ($geometry)"
    expect_picture_at "${picture[@]}"
    expect_prompt_centred_at "${centre[@]}"
    e2e_pass "$primary primary, window manager $wm: picture $PICTURE, the prompt at ${centre[*]}"
    stop_x
  done
done

# Window managers: the show stays above other windows, full-screen, and takes the
# keyboard back when a window that opened over it closes.
for wm in openbox icewm; do
  if ! command -v "$wm" >/dev/null; then
    echo "skip: $wm is not installed"
    continue
  fi
  e2e_start_x 1920x1080
  e2e_start_wm "$wm"
  e2e_start_show
  e2e_wait_show_window
  state=$(xprop -id "$SHOW_WINDOW" _NET_WM_STATE)
  [[ "$state" == *_NET_WM_STATE_ABOVE* && "$state" == *_NET_WM_STATE_FULLSCREEN* ]] ||
    e2e_fail "$wm holds the show as: $state"
  expect_picture_at 560 240
  xmessage -name other "another window" &
  other=$!
  e2e_wait_window '^other$' >/dev/null
  kill "$other"
  wait "$other" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$SHOW_WINDOW" ]] && break
    sleep 0.1
  done
  [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$SHOW_WINDOW" ]] ||
    e2e_fail "$wm kept the keyboard after the other window closed"
  e2e_key Right
  e2e_expect_pixels "960 540 #0000FF"
  expect_prompt_centred_at 960 540
  e2e_pass "$wm: above, full-screen, keys back after another window, picture $PICTURE, prompt on the one monitor"
  stop_x
done

# A headless Wayland compositor: the show starts full-screen, shows its picture and ends
# by itself once its timer has run past the last one.
if command -v weston >/dev/null && [[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ]]; then
  weston --backend=headless-backend.so --use-pixman --socket=vistrama-e2e --width=1920 \
    --height=1080 >"$E2E_TMP/weston.log" 2>&1 &
  E2E_PIDS+=($!)
  for ((i = 0; i < 100; i++)); do
    [[ -S "$XDG_RUNTIME_DIR/vistrama-e2e" ]] && break
    sleep 0.1
  done
  e2e_write_index "True,1,False,0," one.png
  DISPLAY= WAYLAND_DISPLAY=vistrama-e2e QT_QPA_PLATFORM=wayland e2e_start_show
  e2e_expect_exit 0 20
  e2e_pass "weston: the show runs and ends by itself"
  # A GNOME Wayland session without Xwayland: Qt on its own would try X11 alone.
  DISPLAY= QT_QPA_PLATFORM= XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME \
    WAYLAND_DISPLAY=vistrama-e2e e2e_start_show
  e2e_expect_exit 0 20
  e2e_pass "GNOME Wayland without DISPLAY: the show runs on the compositor"
  stop_x
  e2e_write_index "False,3,False,0," one.png two.png
else
  echo "skip: weston: weston or qt6-wayland is not installed"
fi

# Desktops that cannot show anything: one line that says why, exit status 1, no core.
while IFS='|' read -r setting expected; do
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE $setting \
    "$VISTRAMA_BIN" "$E2E_TMP/none.vtm" 2>&1) && status=0 || status=$?
  [[ "$status" == 1 && "$output" == "vistrama: $expected"* && $(wc -l <<<"$output") == 1 ]] ||
    e2e_fail "with $setting: status $status, said: $output"
done <<TABLE
QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=gone|no Wayland compositor answers at $XDG_RUNTIME_DIR/gone
XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=gone|no Wayland compositor answers at $XDG_RUNTIME_DIR/gone, and no X display is named
QT_QPA_PLATFORM=wayland-nowhere WAYLAND_DISPLAY=gone|Qt's Wayland platform is not installed (install qt6-wayland
TABLE
e2e_pass "no compositor, no X display, no Wayland plugin: one line each, status 1"

# Without a font that holds Traditional Chinese the show says so once.
mkdir -p "$E2E_TMP/fonts"
printf '<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>%s</cachedir></fontconfig>\n' \
  "$E2E_TMP/fonts/cache" >"$E2E_TMP/fonts/fonts.conf"
e2e_start_x 800x600
FONTCONFIG_FILE="$E2E_TMP/fonts/fonts.conf" e2e_start_show
e2e_wait_show_window
e2e_key Escape
e2e_expect_exit 0
[[ $(grep -c 'no installed font holds Traditional Chinese' "$E2E_TMP/show.log") == 1 ]] ||
  e2e_fail "no word of the missing font: $(cat "$E2E_TMP/show.log")"
e2e_pass "only DejaVu installed: one line says that no font holds Traditional Chinese"
