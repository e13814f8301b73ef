#!/usr/bin/env bash
# publish.sh rewrites docs/performance.md: only the block between the speed-table marks
# may change, a second publish replaces the first, and a page without both marks, or a
# results folder without its chart, is refused and left byte for byte.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d /tmp/vistrama-publish-test.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$scratch/repo/bench" "$scratch/repo/docs" "$scratch/one" "$scratch/two"
cp "$here/publish.sh" "$scratch/repo/bench/"
page=$scratch/repo/docs/performance.md
printf '# Title\n\nBefore.\n\n<!-- speed table: written by bench/publish.sh -->\n\nold table\n\n<!-- end of speed table -->\n\nAfter, with a | pipe.\n' >"$page"
for batch in one two; do
  printf '| set | a |\n|---|---|\n| %s | 0.1 |\n' "$batch" >"$scratch/$batch/table.md"
  printf 'date: 2026-01-01\nmachine: test box\n' >"$scratch/$batch/machine.txt"
  printf 'PNG of %s' "$batch" >"$scratch/$batch/speed.png"
done
outside() { sed '/speed table: written/,/end of speed table/d' "$1"; }
outside "$page" >"$scratch/outside.before"

"$scratch/repo/bench/publish.sh" "$scratch/one" >/dev/null || fail "the first publish failed"
"$scratch/repo/bench/publish.sh" "$scratch/two" >/dev/null || fail "the second publish failed"
outside "$page" | cmp -s - "$scratch/outside.before" || fail "text outside the block changed"
grep -q '| two | 0.1 |' "$page" || fail "the second table is missing"
! grep -q 'one\|old table' "$page" || fail "an earlier table was kept"
grep -q '](speed.png)' "$page" || fail "no chart link"
cmp -s "$scratch/repo/docs/speed.png" "$scratch/two/speed.png" || fail "chart not replaced"
[ -z "$(find "$scratch/repo" -name '.*.??????' )" ] || fail "a temporary file was left"

cp "$page" "$scratch/kept"
rm "$scratch/two/speed.png"
! "$scratch/repo/bench/publish.sh" "$scratch/two" 2>/dev/null || fail "published without a chart"
cmp -s "$page" "$scratch/kept" || fail "a refused publish changed the page"
sed -i '/end of speed table/d' "$page"
cp "$page" "$scratch/kept"
! "$scratch/repo/bench/publish.sh" "$scratch/one" 2>/dev/null || fail "published without an end mark"
cmp -s "$page" "$scratch/kept" || fail "a refused publish changed the page"
echo "publish: block replaced, rest kept, refusals leave the page"
