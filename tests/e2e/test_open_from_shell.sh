#!/usr/bin/env bash
# Opening an index file from the shell starts the show with it: after one start of the
# program has registered the file type, `xdg-open show.vtm` runs the program with the
# file's path and the show's first picture appears on the screen.
set -euo pipefail

bin=${VISTRAMA_BIN:?VISTRAMA_BIN names the executable}
bin=$(readlink -f "$bin")
[ -x "$bin" ] || { echo "no executable at $bin"; exit 1; }
for tool in xdg-open xdg-mime mimetype update-mime-database Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 0; }
done

# The scratch folder lies beside the executable, on the same fixed disk: a program run
# from a RAM disk registers nothing.
work=$(mktemp -d "$(dirname "$bin")/e2e-open-XXXXXX")
on_ram=
xvfb_pid=
show_pid=
opener_pid=
cleanup() {
  for pid in $show_pid $opener_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work" ${on_ram:+"$on_ram"}
}
trap cleanup EXIT

# No real home and no desktop session: the freedesktop tools take their generic paths
# and write only into the scratch folder.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime VISTRAMA_LOCK_FILE=$work/vistrama.lock
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID \
  WAYLAND_DISPLAY VISTRAMA_PROGRAM_FOLDER

# An 800 x 600 X server of our own, on the first free display.
start_xvfb() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
}

# The colour of the screen's centre, as ImageMagick names it.
centre_colour() {
  import -display "$DISPLAY" -window root "$work/screen.png" 2>/dev/null || return 0
  convert "$work/screen.png" -format '%[pixel:p{400,300}]' info: 2>/dev/null
}

# The pid of the program started with exactly this argument.
show_started_with() {
  local argument=$1 cmdline
  for process in /proc/[0-9]*; do
    [ "$(readlink -f "$process/exe" 2>/dev/null)" = "$bin" ] || continue
    cmdline=$({ tr '\0' '\n' <"$process/cmdline"; } 2>/dev/null) || continue
    [ "$(sed -n 2p <<<"$cmdline")" = "$argument" ] || continue
    basename "$process"
    return
  done
}

start_xvfb

# A one-picture show: a red picture on the black screen.
mkdir -p "$work/shows/pics"
convert -size 200x100 xc:red "$work/shows/pics/red.png"
printf 'False,3,False,0,%s\r\n\\pics,\r\nred.png,Red\r\n' "$work/shows" >"$work/shows/trip.vtm"

printf 'False,3,False,0,\r\n' >"$work/empty.vtm"

# A copy of the program on a RAM disk registers nothing.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  on_ram=$(mktemp -d /dev/shm/vistrama-e2e-XXXXXX)
  cp "$bin" "$on_ram/vistrama"
  timeout 60 "$on_ram/vistrama" "$work/empty.vtm" || true
  [ ! -e "$XDG_DATA_HOME" ] || { echo "FAIL: a program on a RAM disk registered"; exit 1; }
  echo "a program on a RAM disk registers nothing"
fi

# First start: an index without pictures registers the type and ends at once.
timeout 60 "$bin" "$work/empty.vtm" || true
[ -f "$XDG_DATA_HOME/vistrama/registry" ] || { echo "FAIL: nothing registered"; exit 1; }
mime=$(xdg-mime query filetype "$work/shows/trip.vtm")
[ "$mime" = application/x-vistramaindexfile ] || { echo "FAIL: file type is '$mime'"; exit 1; }
default=$(xdg-mime query default "$mime")
[ "$default" = vistrama-vistramaindexfile.desktop ] || {
  echo "FAIL: default application is '$default'"
  exit 1
}

xdg-open "$work/shows/trip.vtm" >/dev/null 2>&1 &
opener_pid=$!
for _ in $(seq 100); do
  show_pid=$(show_started_with "$work/shows/trip.vtm")
  [ -n "$show_pid" ] && break
  sleep 0.1
done
[ -n "$show_pid" ] || { echo "FAIL: xdg-open started no show with the file"; exit 1; }
echo "the show runs as $show_pid with $work/shows/trip.vtm"

colour=
for _ in $(seq 100); do
  colour=$(centre_colour)
  [ "$colour" = red ] || [ "$colour" = "srgb(255,0,0)" ] && break
  sleep 0.2
done
[ "$colour" = red ] || [ "$colour" = "srgb(255,0,0)" ] || {
  echo "FAIL: the screen's centre is '$colour', not the red picture"
  exit 1
}
echo "the picture is on the screen"

# Esc ends the show.
xdotool key Escape
for _ in $(seq 100); do kill -0 "$show_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$show_pid" 2>/dev/null; then
  echo "FAIL: the show did not end on Esc"
  exit 1
fi
show_pid=
echo "PASS"
