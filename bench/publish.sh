#!/usr/bin/env bash
# Puts the figures of one side-by-side batch into the README: the chart as
# docs/speed.png, and the table with the batch's date and machine between the README's
# two speed-table marks (both files replaced whole, or left as they were).
#   bench/publish.sh RESULTS_FOLDER      a folder that bench/side_by_side.sh wrote
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
results=${1:?usage: bench/publish.sh RESULTS_FOLDER}
for file in table.md speed.png machine.txt; do
  [ -s "$results/$file" ] || { echo "publish: no $file in $results" >&2; exit 2; }
done
readme=$root/README.md
begin='<!-- speed table: written by bench/publish.sh -->'
end='<!-- end of speed table -->'
[ "$(grep -cxF -e "$begin" -e "$end" "$readme")" -eq 2 ] ||
  { echo "publish: $readme lacks the two speed-table marks" >&2; exit 2; }

mkdir -p "$root/docs"
scratch=$(mktemp "$root/docs/.speed.png.XXXXXX")
readme_scratch=$(mktemp "$root/.README.md.XXXXXX")
trap 'rm -f "$scratch" "$readme_scratch"' EXIT
cp "$results/speed.png" "$scratch"
chmod 644 "$scratch"
{
  awk -v begin="$begin" '{ print } $0 == begin { exit }' "$readme"
  echo
  cat "$results/table.md"
  echo
  printf 'Measured %s on %s.\n' "$(sed -n 's/^date: //p' "$results/machine.txt")" \
    "$(sed -n 's/^machine: //p' "$results/machine.txt")"
  echo
  echo '![Seconds per picture, Vistrama beside feh and the other viewers](docs/speed.png)'
  echo
  awk -v end="$end" '$0 == end { found = 1 } found { print }' "$readme"
} >"$readme_scratch"
chmod --reference="$readme" "$readme_scratch"
sync "$scratch" "$readme_scratch"
mv "$scratch" "$root/docs/speed.png"
mv "$readme_scratch" "$readme"
echo "publish: README.md and docs/speed.png from $results"
