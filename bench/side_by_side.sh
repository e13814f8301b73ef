#!/usr/bin/env bash
# Side by side: Vistrama and the viewers people use show the same picture sets full
# screen on an X server of their own (Xvfb with openbox), each picture verified on screen
# by bench/paint_watch; then the table and the chart of seconds per picture, and the table
# of waits: from a key pressed a second after a picture appeared to the next picture, and
# from the timer's tick to its picture.
#   bench/side_by_side.sh [SET...]     default: jpeg6000 portrait png4000
# Sets: those of bench/make_sets.sh, made when missing. Environment (all optional):
#   VISTRAMA=build/vistrama   the executable to measure (built when it is the default)
#   LINES='feh-step feh-slideshow nsxiv-step qimgv-step vistrama-step vistrama-slideshow
#          feh-pause nsxiv-pause qimgv-pause vistrama-pause vistrama-timer'
#   RUNS=3                    runs of every line; the lines take turns within a run
#   COUNT=                    pictures a set (default: each set's own)
#   PICS=/tmp/vistrama-bench/pictures
#   OUT=/tmp/vistrama-bench/results/DATE   results.tsv, logs/, table.md, speed.png
#   SCREEN=1920x1080x24
#   SLOW_MS=                  also each set behind slow storage: a FUSE mount of PICS
#                             (bench/slow_files) that holds back the first read of every
#                             opened file by this many milliseconds; rows SET@slow
# A viewer that is not installed is skipped with a line (bench/install.sh --peers).
# bench/publish.sh OUT then puts the table into docs/performance.md and the chart into
# docs/speed.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
[ $# -gt 0 ] || set -- jpeg6000 portrait png4000
lines=${LINES:-feh-step feh-slideshow nsxiv-step qimgv-step vistrama-step vistrama-slideshow
  feh-pause nsxiv-pause qimgv-pause vistrama-pause vistrama-timer}
runs=${RUNS:-3}
screen=${SCREEN:-1920x1080x24}
export PICS=${PICS:-/tmp/vistrama-bench/pictures}
out=${OUT:-/tmp/vistrama-bench/results/$(date +%Y%m%d-%H%M%S)}
build=${VISTRAMA_BUILD:-$root/build}

say() { printf 'side_by_side: %s\n' "$*" >&2; }
missing=()
for tool in Xvfb openbox xprop gnuplot python3; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] ||
  { say "missing ${missing[*]}: run bench/install.sh"; exit 2; }

if [ -z "${VISTRAMA:-}" ]; then
  (source "$root/scripts/setup.sh" && build_vistrama vistrama paint_watch >/dev/null) ||
    { say "the build failed (paint_watch needs libxtst-dev: bench/install.sh)"; exit 2; }
  vistrama=$build/vistrama
else
  vistrama=$(realpath "$VISTRAMA")
  cmake --build "$build" --target paint_watch >/dev/null ||
    { say "cannot build paint_watch in $build (needs libxtst-dev: bench/install.sh)"; exit 2; }
fi
watch=$build/bench/paint_watch
[ -x "$vistrama" ] || { say "no program at $vistrama"; exit 2; }
[ -x "$watch" ] || { say "no paint_watch in $build/bench (bench/install.sh, then reconfigure)"; exit 2; }
slow_ms=${SLOW_MS:-}
slow_files=$build/bench/slow_files
if [ -n "$slow_ms" ]; then
  cmake --build "$build" --target slow_files >/dev/null 2>&1 && command -v fusermount3 >/dev/null ||
    { say "SLOW_MS needs bench/slow_files and fusermount3 (libfuse3-dev, fuse3)"; exit 2; }
fi

"$here/make_sets.sh" "$@" >&2

mkdir -p "$out/logs"
out=$(cd "$out" && pwd)
work=$(mktemp -d /tmp/vistrama-bench-run.XXXXXX)
xvfb='' wm='' slowfs=''
cleanup() {
  [ -n "$slowfs" ] && fusermount3 -u "$work/slow" 2>/dev/null && wait "$slowfs" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Every viewer reads a configuration of its own, fresh each run: none of the user's.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
  XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# Xvfb picks a free display and writes its number once it takes connections.
exec {display_fd}> "$work/display"
Xvfb -displayfd "$display_fd" -screen 0 "$screen" -nolisten tcp -noreset \
  >"$out/logs/xvfb.log" 2>&1 &
xvfb=$!
exec {display_fd}>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { say "Xvfb did not start (see $out/logs/xvfb.log)"; exit 1; }
display=$(head -n1 "$work/display")
export DISPLAY=:$display
openbox --sm-disable >"$out/logs/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# Vistrama reads an index file: no auto-advance for the step lines; for the slide show a
# 1 ms interval (1 s for the timer line) and the last picture once more, so that it stays
# up a whole step before the show ends by itself. The drive prefix is the set's folder.
vistrama_index() {
  local file
  {
    printf '%s,%s,False,0,"%s"\r\n\\,\r\n' "$1" "$2" "$dir"
    for file in "${files[@]}"; do printf '%s,%s\r\n' "${file##*/}" "${file##*/}"; done
    [ "$1" = False ] || printf '%s,last again\r\n' "${files[-1]##*/}"
  } >"$work/show.vtm"
}

# qimgv takes no switches for these: full screen, no looping, Right for the next
# picture, Q to quit.
qimgv_config() {
  mkdir -p "$XDG_CONFIG_HOME/qimgv"
  cat >"$XDG_CONFIG_HOME/qimgv/qimgv.conf" <<EOF
[General]
firstRun=false
lastVerMajor=1
lastVerMinor=0
lastVerMicro=2
openInFullscreen=true
slideshowInterval=3000
loopSlideshow=false

[Controls]
shortcuts="nextImage=Right", "prevImage=Left", "exit=Q", "closeFullScreenOrExit=Escape"
EOF
}

# LINE: the program, how it fits a picture, paint_watch's keys, the command ({FILES},
# {FIRST}, {INDEX}) and what is written before each run. A pause line presses its key a
# second after each picture appeared: what a viewer does meanwhile is what it gains.
line_of() {
  case $1 in
    feh-step) echo "feh|shrink|-k Right -q q|feh -F {FILES}|" ;;
    feh-slideshow) echo "feh|shrink|-q q|feh -F -D 0.001 --on-last-slide hold {FILES}|" ;;
    nsxiv-step) echo "nsxiv|shrink|-k n -q q|nsxiv -f -b {FILES}|" ;;
    qimgv-step) echo "qimgv|shrink|-k Right -q Q|qimgv {FIRST}|qimgv_config" ;;
    vistrama-step)
      echo "$vistrama|orientation|-k Right -q Escape|$vistrama {INDEX}|vistrama_index False 5" ;;
    vistrama-slideshow)
      echo "$vistrama|orientation||$vistrama {INDEX}|vistrama_index True 0.001" ;;
    feh-pause) echo "feh|shrink|-k Right -w 1000 -q q|feh -F {FILES}|" ;;
    nsxiv-pause) echo "nsxiv|shrink|-k n -w 1000 -q q|nsxiv -f -b {FILES}|" ;;
    qimgv-pause) echo "qimgv|shrink|-k Right -w 1000 -q Q|qimgv {FIRST}|qimgv_config" ;;
    vistrama-pause)
      echo "$vistrama|orientation|-k Right -w 1000 -q Escape|$vistrama {INDEX}|vistrama_index False 5" ;;
    vistrama-timer)
      echo "$vistrama|orientation||$vistrama {INDEX}|vistrama_index True 1" ;;
    *) return 1 ;;
  esac
}

present=()
for line in $lines; do
  recipe=$(line_of "$line") || { say "no line named $line"; exit 2; }
  if command -v "${recipe%%|*}" >/dev/null; then present+=("$line")
  else say "$line: ${recipe%%|*} is not installed, skipped"; fi
done

results=$out/results.tsv
printf 'set\tline\trun\tpictures\twidth\theight\tmode\tseen\tinorder\tfirst\tlast\tsteady\tperpic\tmedgap\tmaxrss_kb\tuser_s\tsys_s\texit\tkilled\tretries\n' >"$results"
{
  echo "date: $(date -Is)"
  echo "machine: $(uname -srm), $(nproc) cpus, load $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "screen: $screen, runs: $runs"
  dpkg-query -W -f='${Package} ${Version}\n' feh nsxiv qimgv imagemagick-6.q16 \
    libjpeg62-turbo xvfb openbox 2>/dev/null || true
  echo "vistrama: $vistrama ($(git -C "$root" describe --always --dirty 2>/dev/null || echo '?'))"
} >"$out/machine.txt"

targets=("$@")
if [ -n "$slow_ms" ]; then
  mkdir -p "$work/slow"
  "$slow_files" "$PICS" "$work/slow" "$slow_ms" >"$out/logs/slow_files.log" 2>&1 &
  slowfs=$!
  for _ in $(seq 100); do [ -e "$work/slow/$1" ] && break; sleep 0.1; done
  [ -e "$work/slow/$1" ] || { say "slow_files did not mount (see $out/logs/slow_files.log)"; exit 1; }
  for set in "$@"; do targets+=("$set@slow"); done
fi

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }
for set in "${targets[@]}"; do
  if [ "${set%@slow}" = "$set" ]; then dir=$PICS/$set; else dir=$work/slow/${set%@slow}; fi
  files=()
  while IFS=$'\t' read -r _ _ _ file; do files+=("$dir/$file"); done <"$dir/manifest.tsv"
  IFS=$'\t' read -r _ width height _ <"$dir/manifest.tsv"
  for run in $(seq 1 "$runs"); do
    for line in "${present[@]}"; do
      IFS='|' read -r _ fit keys command setup <<<"$(line_of "$line")"
      [ -z "$setup" ] || $setup
      argv=()
      for word in $command; do
        case $word in
          '{FILES}') argv+=("${files[@]}") ;;
          '{FIRST}') argv+=("${files[0]}") ;;
          '{INDEX}') argv+=("$work/show.vtm") ;;
          *) argv+=("$word") ;;
        esac
      done
      # Warm the page cache: the bench measures decoding and painting, not the disk.
      cat "${files[@]}" >/dev/null
      log=$out/logs/$set.$line.$run
      # shellcheck disable=SC2086  # the keys are words
      result=$("$watch" -m "$dir/manifest.tsv" -f "$fit" -o "$log.events" $keys \
        -- "${argv[@]}" 2>"$log.err" | grep '^RESULT' || true)
      [ -n "$result" ] || result='RESULT seen=0 inorder=no'
      printf '%s\t%s\t%s\t%s\t%s\t%s' "$set" "$line" "$run" "${#files[@]}" "$width" "$height" \
        >>"$results"
      for key in mode seen inorder first last steady perpic medgap maxrss_kb user_s sys_s exit \
        killed retries; do
        printf '\t%s' "$(field "$key" "$result")" >>"$results"
      done
      printf '\n' >>"$results"
      say "$set $line run $run: seen $(field seen "$result"), in order $(field inorder "$result"), $(field steady "$result") s a picture"
    done
  done
done

python3 "$here/report.py" "$out"
say "results in $out (table.md, speed.png; bench/publish.sh $out puts them in docs/)"
