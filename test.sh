#!/usr/bin/env bash
# Builds Vistrama and runs every test: unit, integration (offscreen) and end to end
# (Xvfb); then the suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# short fuzzing runs, and the Windows side under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
ensure_chinese_font
# Here, unlike in a user's build, every warning is an error.
configure_vistrama -DVISTRAMA_WERROR=ON
build_vistrama

failed=()
run_suite() {
  local name=$1
  shift
  say "== $name"
  "$@" || failed+=("$name")
}

run_suite "formatting" "$VISTRAMA_ROOT/scripts/check_format.sh"
run_suite "unit, integration and end-to-end tests" \
  ctest --test-dir "$VISTRAMA_BUILD" --output-on-failure -j 2
for suite in sanitize fuzz windows package; do
  if [ -x "$VISTRAMA_ROOT/tests/$suite/run.sh" ]; then
    run_suite "$suite" "$VISTRAMA_ROOT/tests/$suite/run.sh"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  say "failed: ${failed[*]}"
  exit 1
fi
say "all tests passed"
