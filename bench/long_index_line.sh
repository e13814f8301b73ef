#!/usr/bin/env bash
# Peak memory of a show whose one picture has a caption of MB megabytes, read from one
# index line: the show loads, shows the picture with its tooltip and ends by itself on
# its timer. Reports the wall time, the peak resident memory and its ratio to the file,
# against a reference show of the same picture with a one-word caption.
#   bench/long_index_line.sh [path/to/vistrama] [MB]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bin=${1:-$here/../build/vistrama}
megabytes=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/data" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
/usr/bin/convert -size 64x48 xc:red "$work/one.png"
python3 - "$work" "$megabytes" <<'PY'
import sys
work, megabytes = sys.argv[1], int(sys.argv[2])
head = ("True,0.5,False,0,%s\r\n\\,\r\none.png," % work).encode()
with open(work + "/long.vtm", "wb") as index:
    index.write(head)
    for _ in range(megabytes):
        index.write(b"0123456789abcdef" * 65536)
    index.write(b"\r\n")
with open(work + "/short.vtm", "wb") as index:
    index.write(head + b"one\r\n")
PY
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export VISTRAMA_LOCK_FILE="$work/lock"

# Prints the wall time in seconds and the peak resident memory in KiB of one show.
measure() {
  xvfb-run -a -s '-screen 0 800x600x24' /usr/bin/time -f '%e %M' -o "$work/time" \
    "$bin" "$1" >/dev/null 2>&1
  cat "$work/time"
}

read -r shortTime shortPeak <<<"$(measure "$work/short.vtm")"
read -r longTime longPeak <<<"$(measure "$work/long.vtm")"
size=$(stat -c %s "$work/long.vtm")
echo "reference show: ${shortTime} s, peak $((shortPeak / 1024)) MiB"
echo "caption of ${megabytes} MiB: ${longTime} s, peak $((longPeak / 1024)) MiB"
awk -v peak="$longPeak" -v short="$shortPeak" -v size="$size" 'BEGIN {
  printf "peak / file: %.2f; peak above the reference / file: %.2f\n",
    peak * 1024 / size, (peak - short) * 1024 / size }'
