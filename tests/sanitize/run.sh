#!/usr/bin/env bash
# Builds the project with clang, AddressSanitizer and UndefinedBehaviorSanitizer (build-asan,
# incrementally) and runs the unit and integration tests there, leaks included:
#   tests/sanitize/run.sh [extra ctest arguments]
# Exits non-zero when a test fails or a sanitizer reports anything.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/setup.sh"

build=${VISTRAMA_ASAN_BUILD:-$VISTRAMA_ROOT/build-asan}

ensure_packages "${BUILD_PACKAGES[@]}" "${SANITIZE_PACKAGES[@]}"

# The test executables run while they are built (their tests are listed then), so the
# sanitizers' settings hold for the build too.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# clang here (the asan preset), so that the whole project is also built by a second compiler.
VISTRAMA_LOG=$build/logs/build.log build_preset asan "$build"
cd "$VISTRAMA_ROOT"
ctest --preset asan --test-dir "$build" "$@"
