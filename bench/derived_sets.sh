#!/usr/bin/env bash
# Makes the picture sets that the shared harness lacks from the ones it makes, the same
# pictures in other encodings: jpegprog (the 6000 x 4000 JPEGs made progressive by
# jpegtran, losslessly), pngalpha (the 4000 x 3000 PNGs with an alpha channel, opaque so
# that the harness still reads its marker) and pnginterlaced (the same PNGs interlaced).
#   bench/derived_sets.sh [PICS]     PICS: the harness's picture folder (/tmp/bench-pics)
# Then: bench/side_by_side.sh jpegprog (or pngalpha, pnginterlaced) with PICS exported.
set -euo pipefail
pics=${1:-${PICS:-/tmp/bench-pics}}
[ -f "$pics/jpeg6000/manifest.tsv" ] && [ -f "$pics/png4000/manifest.tsv" ] ||
  { echo "no harness pictures in $pics: run the harness's make-pictures.sh first" >&2; exit 2; }

# derive SOURCE-SET NEW-SET COMMAND...: COMMAND IN OUT for every picture of the set.
derive() {
  local from=$1 to=$2 code width height file
  shift 2
  [ -f "$pics/$to/manifest.tsv" ] && return 0
  mkdir -p "$pics/$to.part"
  while IFS=$'\t' read -r code width height file; do
    "$@" "$pics/$from/$file" "$pics/$to.part/$file"
  done <"$pics/$from/manifest.tsv"
  cp "$pics/$from/manifest.tsv" "$pics/$to.part/"
  mv "$pics/$to.part" "$pics/$to"
}

progressive() { jpegtran -copy all -progressive -outfile "$2" "$1"; }
with_alpha() { convert "$1" -alpha opaque -define png:color-type=6 "$2"; }
interlaced() { convert "$1" -interlace PNG "$2"; }

derive jpeg6000 jpegprog progressive
derive png4000 pngalpha with_alpha
derive png4000 pnginterlaced interlaced
echo "sets in $pics: jpegprog pngalpha pnginterlaced"
