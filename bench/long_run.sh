#!/usr/bin/env bash
# Long run: a looping show of three pictures at a 1 ms interval for about 2,000 picture
# changes, under its own Xvfb. Samples resident memory and open file descriptors of the
# show and reports their growth after warm-up.
#   bench/long_run.sh [path/to/vistrama] [changes]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=${1:-$here/../build/vistrama}
changes=${2:-2000}
work=$(mktemp -d)
trap 'kill "${show:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/pics" "$work/data" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
/usr/bin/convert -size 2400x1600 gradient:red-blue -attenuate 0.3 +noise Gaussian -quality 90 "$work/pics/one.jpg"
/usr/bin/convert -size 900x1400 gradient:green-yellow "$work/pics/two.png"
/usr/bin/convert -size 640x480 gradient:white-black "$work/pics/three.jpg"
loops=$(( (changes + 2) / 3 - 1 ))
printf 'True,0.001,True,%d,%s\r\n\\pics,\r\none.jpg,one\r\ntwo.png,two\r\nthree.jpg,three\r\n' \
  "$loops" "$work" > "$work/show.vtm"

exec {fd}< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb <&"$fd"
read -r display <&"$fd"
export DISPLAY=":$display" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  XDG_RUNTIME_DIR="$work/runtime"
export VISTRAMA_LOCK_FILE="$work/lock"

start=$(date +%s.%N)
"$bin" "$work/show.vtm" & show=$!
samples="$work/samples.tsv"
while kill -0 "$show" 2>/dev/null; do
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$show/status" 2>/dev/null || true)
  fds=$(ls "/proc/$show/fd" 2>/dev/null | wc -l || true)
  [ -n "$rss" ] && printf '%s\t%s\t%s\n' "$(date +%s.%N)" "$rss" "$fds" >> "$samples"
  sleep 0.05
done
wait "$show" && status=0 || status=$?
end=$(date +%s.%N)

python3 - "$samples" "$start" "$end" "$changes" "$status" <<'PY'
import sys, statistics
path, start, end, changes, status = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
rows = [tuple(map(float, line.split('\t'))) for line in open(path) if line.strip()]
n = len(rows)
warm = rows[n // 10: n // 5] or rows[:1]
tail = rows[-max(1, n // 5):]
rss_warm = statistics.median(r[1] for r in warm) / 1024
rss_end = max(r[1] for r in tail) / 1024
fd_warm = statistics.median(r[2] for r in warm)
fd_end = max(r[2] for r in tail)
print(f"picture changes   {changes} in {end - start:.1f} s, exit status {status}, {n} samples")
print(f"resident memory   {rss_warm:.1f} MiB after warm-up, {rss_end:.1f} MiB at the end, growth {rss_end - rss_warm:+.1f} MiB (peak {max(r[1] for r in rows)/1024:.1f} MiB)")
print(f"open descriptors  {fd_warm:.0f} after warm-up, {fd_end:.0f} at the end")
sys.exit(0 if rss_end - rss_warm < 5 and fd_end <= fd_warm and status == "0" else 1)
PY
