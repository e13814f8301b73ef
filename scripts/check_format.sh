#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the project differs from what
# clang-format makes of it with the project's .clang-format.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
unformatted=()
for source in "${sources[@]}"; do
  [ -f "$source" ] || continue
  clang-format --dry-run --Werror "$source" >/dev/null 2>&1 || unformatted+=("$source")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'vistrama: not formatted with clang-format: %s\n' "${unformatted[@]}" >&2
  exit 1
fi
printf 'vistrama: %d sources formatted\n' "${#sources[@]}" >&2
