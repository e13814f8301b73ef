#!/usr/bin/env bash
# Puts the figures of one side-by-side batch into the docs: the chart as docs/speed.png,
# which the README shows, and the table with the batch's date and machine, then the
# chart, between the two speed-table marks of docs/performance.md (both files replaced
# whole, or left as they were). The README's paragraph on speed quotes the headline
# figures and is kept up by hand.
#   bench/publish.sh RESULTS_FOLDER      a folder that bench/side_by_side.sh wrote
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
results=${1:?usage: bench/publish.sh RESULTS_FOLDER}
for file in table.md speed.png machine.txt; do
  [ -s "$results/$file" ] || { echo "publish: no $file in $results" >&2; exit 2; }
done
page=$root/docs/performance.md
begin='<!-- speed table: written by bench/publish.sh -->'
end='<!-- end of speed table -->'
[ "$(grep -cxF -e "$begin" -e "$end" "$page")" -eq 2 ] ||
  { echo "publish: $page lacks the two speed-table marks" >&2; exit 2; }

mkdir -p "$root/docs"
scratch=$(mktemp "$root/docs/.speed.png.XXXXXX")
page_scratch=$(mktemp "$root/docs/.performance.md.XXXXXX")
trap 'rm -f "$scratch" "$page_scratch"' EXIT
cp "$results/speed.png" "$scratch"
chmod 644 "$scratch"
{
  awk -v begin="$begin" '{ print } $0 == begin { exit }' "$page"
  echo
  cat "$results/table.md"
  echo
  printf 'Measured %s on %s.\n' "$(sed -n 's/^date: //p' "$results/machine.txt")" \
    "$(sed -n 's/^machine: //p' "$results/machine.txt")"
  echo
  echo '![Seconds per picture, Vistrama beside feh and the other viewers](speed.png)'
  echo
  awk -v end="$end" '$0 == end { found = 1 } found { print }' "$page"
} >"$page_scratch"
chmod --reference="$page" "$page_scratch"
sync "$scratch" "$page_scratch"
mv "$scratch" "$root/docs/speed.png"
mv "$page_scratch" "$page"
echo "publish: docs/performance.md and docs/speed.png from $results"
