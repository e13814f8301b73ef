#!/usr/bin/env bash
# Makes the picture sets of the side-by-side bench, the same bytes on every run with the
# same ImageMagick and libjpeg-turbo.
#   bench/make_sets.sh [SET...]     default: every set
# Environment: PICS (folder of the sets, default /tmp/vistrama-bench/pictures), COUNT
# (pictures a set, default each set's own), JOBS (pictures drawn at once, default 2).
#
# Base sets, photo-like: a plasma fractal under translucent ellipses and polygons, drawn
# at a quarter of the size, enlarged, with Gaussian grain over the whole frame, so that
# they compress like photos (about 5 MB for a 24-megapixel JPEG at quality 90).
#   jpeg6000  12 x 6000 x 4000 JPEG, quality 90, 4:2:0, baseline
#   png4000    6 x 4000 x 3000 PNG, 8-bit RGB, zlib level 6
#   jpeg1080   6 x 1920 x 1080 JPEG
#   portrait   6 x 3000 x 4500 JPEG
#   phone24    6 x 5712 x 4284 PNG, as a phone's 24-megapixel photo (today's iPhone size)
#   phone12    6 x 4080 x 3072 PNG, as a phone's 12.5-megapixel photo (a common Android size)
# Sets made from those, the same pictures in other encodings:
#   jpegprog       jpeg6000 made progressive by jpegtran, losslessly
#   jpegrestart    jpeg6000 with a restart marker after every row of MCUs, by jpegtran,
#                  losslessly (as some cameras write them; two threads decode it)
#   pngalpha       png4000 with an alpha channel, opaque
#   pnginterlaced  png4000 interlaced
#   webp           png4000 as lossy WebP, quality 80
#   tiff           png4000 as LZW TIFF with the horizontal predictor, in strips
#   gif            png4000 at 2000 x 1500 in 256 colours
#   heic           png4000 as HEIC by heif-enc, quality 80
#   avif           png4000 as AVIF by avifenc, quantizer 20 to 30
#   jxl            png4000 as JPEG XL by cjxl, distance 1, effort 3
#   heic24         phone24 as HEIC, as heic
#   avif24         phone24 as AVIF, as avif
#   jxl24          phone24 as JPEG XL, as jxl
#   jxl12          phone12 as JPEG XL, as jxl
#   jxljpeg        jpeg6000 kept losslessly in JPEG XL by cjxl (the JPEG rebuilt on decoding)
#
# Every picture carries the mark that bench/paint_watch reads off the screen: on its
# horizontal centre line seven squares at a pitch of W/8, side min(0.6 W/8, H/8): white,
# black, then the five bits of the picture's number (white is 1), highest first. Its
# number and set are written in the top-left corner for a person looking at a screenshot.
# Each set's manifest.tsv lists number, width, height and file name in showing order.
set -euo pipefail
convert=${IM_CONVERT:-/usr/bin/convert}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

#          set       width height count ext seed
base_sets='jpeg6000  6000  4000   12    jpg 1000
           png4000   4000  3000   6     png 2000
           jpeg1080  1920  1080   6     jpg 3000
           portrait  3000  4500   6     jpg 4000
           phone24   5712  4284   6     png 5000
           phone12   4080  3072   6     png 6000'
#             set            from     ext  scale
derived_sets='jpegprog       jpeg6000 jpg  1
              jpegrestart    jpeg6000 jpg  1
              pngalpha       png4000  png  1
              pnginterlaced  png4000  png  1
              webp           png4000  webp 1
              tiff           png4000  tif  1
              gif            png4000  gif  2
              heic           png4000  heic 1
              avif           png4000  avif 1
              jxl            png4000  jxl  1
              heic24         phone24  heic 1
              avif24         phone24  avif 1
              jxl24          phone24  jxl  1
              jxl12          phone12  jxl  1
              jxljpeg        jpeg6000 jxl  1'

# One picture: --one FOLDER SET WIDTH HEIGHT NUMBER EXT SEED, written as pNN.EXT.
draw_one() {
  local folder=$1 set=$2 width=$3 height=$4 number=$5 ext=$6 seed=$7
  local name pitch side i x y colour
  name=$(printf 'p%02d.%s' "$number" "$ext")
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/vistrama-pictures.XXXXXX")
  trap 'rm -rf "${scratch:?}"' EXIT
  export MAGICK_TEMPORARY_PATH=$scratch
  local small_w=$((width / 4)) small_h=$((height / 4))
  # Debian's ImageMagick policy refuses -draw @file, so the shapes go in as one argument.
  local shapes
  shapes=$(awk -v seed="$seed" -v w="$small_w" -v h="$small_h" 'BEGIN {
    srand(seed)
    for (i = 0; i < 7; i++)
      printf "fill rgba(%d,%d,%d,%.2f) ellipse %d,%d %d,%d 0,360\n",
        int(rand() * 256), int(rand() * 256), int(rand() * 256), 0.35 + rand() * 0.5,
        int(rand() * w), int(rand() * h), int(w * (0.04 + rand() * 0.18)),
        int(h * (0.04 + rand() * 0.2))
    for (i = 0; i < 4; i++) {
      printf "fill rgba(%d,%d,%d,%.2f) polygon",
        int(rand() * 256), int(rand() * 256), int(rand() * 256), 0.4 + rand() * 0.5
      n = 3 + int(rand() * 3)
      for (k = 0; k < n; k++) printf " %d,%d", int(rand() * w), int(rand() * h)
      printf "\n"
    } }')
  pitch=$((width / 8))
  side=$((pitch * 6 / 10))
  [ "$side" -gt $((height / 8)) ] && side=$((height / 8))
  local marks=''
  for i in 0 1 2 3 4 5 6; do
    x=$((width / 2 + (i - 3) * pitch)) y=$((height / 2))
    case $i in
      0) colour=white ;;
      1) colour=black ;;
      *) colour=$([ $(((number >> (6 - i)) & 1)) -eq 1 ] && echo white || echo black) ;;
    esac
    marks+="fill $colour rectangle $((x - side / 2)),$((y - side / 2)) $((x + side / 2 - 1)),$((y + side / 2 - 1))
"
  done
  local label=()
  [ -r "$font" ] && label=(-fill white -stroke black -strokewidth $((height / 800 + 1))
    -font "$font" -pointsize $((height / 14)) -annotate +$((width / 40))+$((height / 9))
    "$set #$(printf %02d "$number")")
  # -seed fixes both the plasma and the grain.
  "$convert" -seed "$seed" -size "${small_w}x${small_h}" plasma:fractal -draw "$shapes" \
    -filter Triangle -resize "${width}x${height}!" -attenuate 0.3 +noise Gaussian \
    -stroke none -draw "$marks" "${label[@]}" -depth 8 -type TrueColor "$scratch/picture.ppm"
  case $ext in
    jpg) cjpeg -quality 90 -sample 2x2 "$scratch/picture.ppm" >"$scratch/$name" ;;
    png) "$convert" "$scratch/picture.ppm" -strip -define png:exclude-chunks=date,time \
      -define png:color-type=2 -depth 8 -quality 65 "$scratch/$name" ;;
  esac
  mv "$scratch/$name" "$folder/$name"
}

if [ "${1:-}" = --one ]; then
  shift
  draw_one "$@"
  exit 0
fi

pics=${PICS:-/tmp/vistrama-bench/pictures}
mkdir -p "$pics"
for tool in "$convert" cjpeg jpegtran; do
  command -v "$tool" >/dev/null ||
    { echo "make_sets: $tool is missing (bench/install.sh installs it)" >&2; exit 2; }
done

# A set is complete when its manifest lists COUNT pictures (or its own count); a set
# being made lies in SET.part and takes its name only when whole.
complete() {
  [ -f "$pics/$1/manifest.tsv" ] && [ "$(wc -l <"$pics/$1/manifest.tsv")" -eq "$2" ]
}

make_base() {
  local set=$1 width=$2 height=$3 count=$4 ext=$5 seed=$6 number
  count=${COUNT:-$count}
  complete "$set" "$count" && return 0
  rm -rf "${pics:?}/${set:?}.part" "${pics:?}/${set:?}"
  mkdir -p "$pics/$set.part"
  for number in $(seq 1 "$count"); do
    echo "$pics/$set.part $set $width $height $number $ext $((seed + number))"
  done | xargs -P "${JOBS:-2}" -L 1 "$0" --one
  for number in $(seq 1 "$count"); do
    printf '%d\t%d\t%d\tp%02d.%s\n' "$number" "$width" "$height" "$number" "$ext"
  done >"$pics/$set.part/manifest.tsv"
  (cd "$pics/$set.part" && sha256sum p* >SHA256SUMS)
  mv "$pics/$set.part" "$pics/$set"
}

encode() {
  case $1 in
    jpegprog) jpegtran -copy all -progressive -outfile "$3" "$2" ;;
    jpegrestart) jpegtran -copy all -restart 1 -outfile "$3" "$2" ;;
    pngalpha) "$convert" "$2" -alpha opaque -define png:color-type=6 "$3" ;;
    pnginterlaced) "$convert" "$2" -interlace PNG "$3" ;;
    webp) "$convert" "$2" -quality 80 -define webp:method=4 "$3" ;;
    tiff) "$convert" "$2" -compress LZW -define tiff:predictor=2 "$3" ;;
    gif) "$convert" "$2" -resize 50% -dither None -colors 256 "$3" ;;
    heic | heic24) heif-enc -q 80 -o "$3" "$2" >/dev/null ;;
    avif | avif24) avifenc --min 20 --max 30 -s 6 -j 2 "$2" "$3" >/dev/null ;;
    jxl | jxl24 | jxl12) cjxl -d 1 -e 3 "$2" "$3" >/dev/null 2>&1 ;;
    jxljpeg) cjxl --lossless_jpeg=1 "$2" "$3" >/dev/null 2>&1 ;;
  esac
}

make_derived() {
  local set=$1 from=$2 ext=$3 scale=$4 number width height file renamed
  ensure "$from"
  complete "$set" "$(wc -l <"$pics/$from/manifest.tsv")" && return 0
  rm -rf "${pics:?}/${set:?}.part" "${pics:?}/${set:?}"
  mkdir -p "$pics/$set.part"
  while IFS=$'\t' read -r number width height file; do
    renamed=${file%.*}.$ext
    encode "$set" "$pics/$from/$file" "$pics/$set.part/$renamed"
    printf '%s\t%s\t%s\t%s\n' "$number" $((width / scale)) $((height / scale)) "$renamed"
  done <"$pics/$from/manifest.tsv" >"$pics/$set.part/manifest.tsv"
  (cd "$pics/$set.part" && sha256sum p* >SHA256SUMS)
  mv "$pics/$set.part" "$pics/$set"
}

ensure() {
  local line
  line=$(awk -v s="$1" '$1 == s' <<<"$base_sets")
  if [ -n "$line" ]; then
    # shellcheck disable=SC2086  # the table's fields are the arguments
    make_base $line
    return
  fi
  line=$(awk -v s="$1" '$1 == s' <<<"$derived_sets")
  [ -n "$line" ] || { echo "make_sets: no set named $1" >&2; exit 2; }
  # shellcheck disable=SC2086
  make_derived $line
}

if [ $# -eq 0 ]; then
  mapfile -t every < <(awk '{print $1}' <<<"$base_sets
$derived_sets")
  set -- "${every[@]}"
fi
for set in "$@"; do
  ensure "$set"
  echo "make_sets: $set ($(wc -l <"$pics/$set/manifest.tsv") pictures) in $pics/$set"
done
