#!/usr/bin/env bash
# Builds Vistrama and runs every test: unit, integration (offscreen), end to end (Xvfb),
# the sanitizer build, short fuzzing runs and the Windows side under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
ensure_chinese_font
build_vistrama
ctest --test-dir "$VISTRAMA_BUILD" --output-on-failure -j 2
