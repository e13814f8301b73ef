#!/usr/bin/env bash
# Takes the README's screenshots again (docs/screenshots/*.png) from the sample show,
# through the end-to-end test that checks it, so that they show what the program does.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_vistrama vistrama
cd "$VISTRAMA_ROOT"
VISTRAMA_SCREENSHOTS=$VISTRAMA_ROOT/docs/screenshots \
  ctest --preset release --test-dir "$VISTRAMA_BUILD" -R '^e2e_test_sample_show$'
du -k docs/screenshots/*.png >&2
