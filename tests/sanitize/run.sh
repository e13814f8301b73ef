#!/usr/bin/env bash
# Builds the project with clang, AddressSanitizer and UndefinedBehaviorSanitizer (build-asan,
# incrementally) and runs the unit and integration tests there, leaks included; then the
# integration tests with ThreadSanitizer (build-tsan) and runs there the picture decoders'
# tests, for the decoders that use a second thread, and the tests of the pictures prepared
# ahead on threads of their own:
#   tests/sanitize/run.sh [extra ctest arguments]
# Exits non-zero when a test fails or a sanitizer reports anything.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/setup.sh"

build=${VISTRAMA_ASAN_BUILD:-$VISTRAMA_ROOT/build-asan}
tsan_build=${VISTRAMA_TSAN_BUILD:-$VISTRAMA_ROOT/build-tsan}
# The pictures' whole test program but the bomb tests, which measure peak memory that
# ThreadSanitizer's shadow memory would swamp, and which run on one thread anyway.
decoder_tests='-*Bomb*'

ensure_packages "${BUILD_PACKAGES[@]}" "${SANITIZE_PACKAGES[@]}"

# The test executables run while they are built (their tests are listed then), so the
# sanitizers' settings hold for the build too.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The decoders' tests and the preparation's under ThreadSanitizer, one process each; one
# line says how it went.
tsan_status=0
started=$SECONDS
# Qt's own threads run without glib's event loop, whose allocator ThreadSanitizer cannot
# follow; tsan.supp says what else of the libraries is left out, and why.
run_tsan() {
  local log=$tsan_build/logs/$1.log program=$2
  shift 2
  QT_NO_GLIB=1 QT_QPA_PLATFORM=offscreen \
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$VISTRAMA_ROOT/tests/sanitize/tsan.supp \
    "$tsan_build/tests/integration/$program" "$@" --gtest_brief=1 >"$log" 2>&1 || {
    cat "$log" >&2
    say "thread sanitizer: $1 failed (log: $log)"
    return 1
  }
  tsan_count=$((tsan_count + $(sed -n 's/^\[==========\] \([0-9]*\) tests.*/\1/p' "$log" | tail -n 1)))
}
tsan_count=0
if VISTRAMA_LOG=$tsan_build/logs/build.log build_preset tsan "$tsan_build" integration_pictures \
  integration_preparation; then
  run_tsan decoders pictures/integration_pictures --gtest_filter="$decoder_tests" || tsan_status=1
  run_tsan preparation preparation/integration_preparation || tsan_status=1
  if [ "$tsan_status" -eq 0 ]; then
    say "thread sanitizer: $tsan_count decoder and preparation tests passed, $((SECONDS - started)) s"
  fi
else
  tsan_status=1
fi

# clang here (the asan preset), so that the whole project is also built by a second compiler.
VISTRAMA_LOG=$build/logs/build.log build_preset asan "$build"
cd "$VISTRAMA_ROOT"
status=0
ctest --preset asan --test-dir "$build" "$@" || status=$?
[ "$tsan_status" -eq 0 ] || status=1
exit "$status"
