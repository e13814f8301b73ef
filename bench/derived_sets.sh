#!/usr/bin/env bash
# Makes the picture sets that the shared harness lacks from the ones it makes, the same
# pictures in other encodings: jpegprog (the 6000 x 4000 JPEGs made progressive by
# jpegtran, losslessly), pngalpha (the 4000 x 3000 PNGs with an alpha channel, opaque so
# that the harness still reads its marker), pnginterlaced (the same PNGs interlaced),
# webp (the PNGs as lossy WebP, quality 80), tiff (the PNGs as LZW TIFF with the
# horizontal predictor, in strips) and gif (the PNGs at 2000 x 1500 in 256 colours).
#   bench/derived_sets.sh [PICS]     PICS: the harness's picture folder (/tmp/bench-pics)
# Then: bench/side_by_side.sh SET (jpegprog, pngalpha, pnginterlaced, webp, tiff or gif)
# with PICS exported.
set -euo pipefail
pics=${1:-${PICS:-/tmp/bench-pics}}
[ -f "$pics/jpeg6000/manifest.tsv" ] && [ -f "$pics/png4000/manifest.tsv" ] ||
  { echo "no harness pictures in $pics: run the harness's make-pictures.sh first" >&2; exit 2; }

# derive SOURCE-SET NEW-SET EXTENSION SCALE COMMAND...: COMMAND IN OUT for every picture
# of the set, the new files named with EXTENSION and their sizes divided by SCALE in the
# new manifest. The harness finds a picture on screen by its marker, which survives both.
derive() {
  local from=$1 to=$2 extension=$3 scale=$4 code width height file renamed
  shift 4
  [ -f "$pics/$to/manifest.tsv" ] && return 0
  rm -rf "$pics/$to.part"
  mkdir -p "$pics/$to.part"
  while IFS=$'\t' read -r code width height file; do
    renamed=${file%.*}.$extension
    "$@" "$pics/$from/$file" "$pics/$to.part/$renamed"
    printf '%s\t%s\t%s\t%s\n' "$code" $((width / scale)) $((height / scale)) "$renamed"
  done <"$pics/$from/manifest.tsv" >"$pics/$to.part/manifest.tsv.part"
  mv "$pics/$to.part/manifest.tsv.part" "$pics/$to.part/manifest.tsv"
  mv "$pics/$to.part" "$pics/$to"
}

progressive() { jpegtran -copy all -progressive -outfile "$2" "$1"; }
with_alpha() { convert "$1" -alpha opaque -define png:color-type=6 "$2"; }
interlaced() { convert "$1" -interlace PNG "$2"; }
lossy_webp() { convert "$1" -quality 80 -define webp:method=4 "$2"; }
lzw_tiff() { convert "$1" -compress LZW -define tiff:predictor=2 "$2"; }
half_gif() { convert "$1" -resize 50% -dither None -colors 256 "$2"; }

derive jpeg6000 jpegprog jpg 1 progressive
derive png4000 pngalpha png 1 with_alpha
derive png4000 pnginterlaced png 1 interlaced
derive png4000 webp webp 1 lossy_webp
derive png4000 tiff tif 1 lzw_tiff
derive png4000 gif gif 2 half_gif
echo "sets in $pics: jpegprog pngalpha pnginterlaced webp tiff gif"
