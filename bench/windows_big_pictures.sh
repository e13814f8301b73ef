#!/usr/bin/env bash
# Big pictures on Windows, under Wine: a one-colour 16000 x 16000 PNG (775 KB) and an
# 8000 x 6000 one (152 KB), each the only picture of a show on an 800 x 600 Xvfb. For
# each program given (Windows builds side by side, such as an older one and this one),
# reports the seconds until the picture is on the screen or the failure box is open, the
# box's text if any, and the peak resident memory of the program's Wine process.
#   bench/windows_big_pictures.sh build-windows/Vistrama.exe [other/Vistrama.exe ...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 Vistrama.exe [Vistrama.exe ...]" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vistrama-big-XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  timeout 30 wineserver -k 2>/dev/null || true
  kill "${xvfb:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/pictures"
python3 "$here/../tests/windows/e2e/one_colour_png.py" "$work/pictures" 30 120 200

exec {fd}< <(Xvfb -displayfd 1 -screen 0 800x600x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&"$fd"
read -r display <&"$fd"
export DISPLAY=":$display"
mkdir -p "$WINEPREFIX"
wineserver -p
timeout 300 wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
probe="$work/windows.txt"

# The peak resident memory of the processes running Vistrama.exe, in MiB, while `pid`
# runs.
peak_of() {
  local pid=$1 peak=0 running key value unit
  while kill -0 "$pid" 2>/dev/null; do
    for running in $(pgrep -f 'Vistrama\.exe'); do
      while read -r key value unit; do
        [[ "$key" == VmHWM: && "$value" -gt "$peak" ]] && peak=$value
      done < <(cat "/proc/$running/status" 2>/dev/null)
    done
    sleep 0.2
  done
  echo $((peak / 1024))
}

for program in "$@"; do
  for picture in p16000 p8000; do
    printf 'False,5,False,0,Z:\r\n%s,\r\n%s.png,big\r\n' "${work//\//\\}\\pictures" "$picture" \
      >"$work/$picture.vtm"
    started=$(date +%s.%N)
    wine "$program" "Z:${work//\//\\}\\$picture.vtm" >/dev/null 2>&1 &
    show=$!
    peak_of "$show" >"$work/peak" &
    watcher=$!
    shown=
    # The picture's colour at the middle of the screen, or the failure box.
    for ((i = 0; i < 1800; i++)); do
      if import -window root "$work/screen.png" 2>/dev/null &&
        [[ "$(convert "$work/screen.png" -crop 1x1+400+300 -depth 8 txt:- | tail -n 1)" == *1E78C8* ]]; then
        shown="shown"
        break
      fi
      if xwininfo -root -children 2>/dev/null | grep -q '"Vistrama"'; then
        shown="failure box"
        break
      fi
      kill -0 "$show" 2>/dev/null || { shown="ended"; break; }
      sleep 0.1
    done
    seconds=$(echo "$(date +%s.%N) - $started" | bc)
    xdotool key Escape 2>/dev/null || true
    sleep 1
    xdotool key Return 2>/dev/null || true
    for ((i = 0; i < 100; i++)); do kill -0 "$show" 2>/dev/null || break; sleep 0.1; done
    kill "$show" 2>/dev/null || true
    wait "$watcher" || true
    printf '%s %s: %s after %.1f s, peak %s MiB\n' "$program" "$picture" "${shown:-nothing}" \
      "$seconds" "$(cat "$work/peak")"
  done
done
