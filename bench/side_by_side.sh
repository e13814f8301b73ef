#!/usr/bin/env bash
# Side by side: one batch of the shared slide-show harness (../shared/bench/peers.sh) with
# Vistrama and the viewers people use, on one picture set, then the summary table and
# Vistrama's figures as ratios to feh's from the same batch: seconds per picture from
# paint to paint and peak resident memory, medians of the runs; on the 6000 x 4000 JPEG
# set with the decode limits also the ratio to tjbench's in-process decode at scale 1/2.
#   bench/side_by_side.sh [SET]          SET: jpeg6000 (default), png4000, jpeg1080, portrait
# Environment (all optional):
#   VISTRAMA=build/vistrama   the executable to measure
#   RUNS=3                    runs per line
#   LIMITS=1 for jpeg6000, else 0: also run the decode limits (djpeg, tjbench)
#   PEERS='feh-step feh-slideshow nsxiv-step qimgv-step'   the harness's own lines to run
#   OUT=/tmp/vistrama-bench/SET-DATE   where the harness writes its results
#   HARNESS=../shared/bench/peers.sh
# Vistrama's lines are passed with --viewer under their own names: the harness's built-in
# step lines end it (their index writer returns non-zero under set -e), so these run the
# writer as an if-condition ('||' cannot be used: the harness splits a line at '|').
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
set_name=${1:-${SET:-jpeg6000}}
vistrama=$(realpath "${VISTRAMA:-$root/build/vistrama}")
harness=${HARNESS:-$(realpath "$root/../shared/bench/peers.sh")}
peers=${PEERS:-feh-step feh-slideshow nsxiv-step qimgv-step}
limits=${LIMITS:-$([ "$set_name" = jpeg6000 ] && echo 1 || echo 0)}
out=${OUT:-/tmp/vistrama-bench/$set_name-$(date +%Y%m%d-%H%M%S)}
[ -x "$vistrama" ] || { echo "no executable at $vistrama (set VISTRAMA)" >&2; exit 2; }

step='vistrama-step2|if vtm_index False 5; then :; fi|-O -k Right -q Escape|vistrama {WORK}/show.vtm'
slideshow='vistrama-slideshow2|if vtm_index True 0.001; then :; fi|-O|vistrama {WORK}/show.vtm'

mkdir -p "$(dirname "$out")"
echo "== $set_name: $vistrama against $peers ($(nproc) cpus, load $(cut -d' ' -f1-3 /proc/loadavg))"
(cd /tmp && SET=$set_name VISTRAMA=$vistrama RUNS=${RUNS:-3} LIMITS=$limits OUT=$out \
  ONLY="vistrama-step2 vistrama-slideshow2 $peers" \
  "$harness" --viewer "$step" --viewer "$slideshow" > "$out.log" 2>&1) ||
  { tail -n 20 "$out.log" >&2; exit 1; }

cat "$out/summary.md"
echo
python3 - "$out" "$set_name" <<'PY'
import os, statistics, sys
out, set_name = sys.argv[1], sys.argv[2]
rows = [line.rstrip('\n').split('\t') for line in open(os.path.join(out, 'results.tsv'))]
rows = [dict(zip(rows[0], r)) for r in rows[1:]]

def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None

def median(name, field):
    values = [number(r[field]) for r in rows if r['name'] == name]
    values = [v for v in values if v is not None and v >= 0]
    return statistics.median(values) if values else None

def painted(name):
    runs = [r for r in rows if r['name'] == name]
    return '%d of %d runs' % (sum(r['inorder'] == 'yes' for r in runs), len(runs))

tj_half = None
tj = os.path.join(out, 'limits-tjbench.txt')
if set_name == 'jpeg6000' and os.path.exists(tj):
    for line in open(tj):
        scale, *rate = line.split()
        if scale == '1/2' and rate and number(rate[0]):
            tj_half = 24.0 / number(rate[0])
print('## Vistrama against feh, same batch (medians)\n')
print('| line | every picture painted | s/picture | × feh-step | × feh-slideshow | peak RSS MiB | × feh RSS | × tjbench 1/2 |')
print('|---|---|---|---|---|---|---|---|')
feh_step, feh_show = median('feh-step', 'steady_s'), median('feh-slideshow', 'steady_s')
feh_rss = median('feh-step', 'maxrss_kb') or median('feh-slideshow', 'maxrss_kb')
ratio = lambda a, b: '%.2f' % (a / b) if a and b else 'n/a'
for name in ('vistrama-step2', 'vistrama-slideshow2'):
    s, rss = median(name, 'steady_s'), median(name, 'maxrss_kb')
    print('| %s | %s | %s | %s | %s | %s | %s | %s |' % (
        name, painted(name), '%.3f' % s if s else 'n/a', ratio(s, feh_step), ratio(s, feh_show),
        '%.0f' % (rss / 1024) if rss else 'n/a', ratio(rss, feh_rss), ratio(s, tj_half)))
PY
echo
echo "== results in $out (harness log $out.log)"
