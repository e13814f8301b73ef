#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each for a while on a copy of its seed corpus:
#   tests/fuzz/run.sh [seconds per fuzzer, default 30]
# Exits non-zero on a crash, a broken rule, a leak, a hang or too much memory; the input
# that did it is left in build-fuzz/fuzz/artifacts. The copies of the corpora stay in
# build-fuzz/fuzz/work and keep what the fuzzers found for the next run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/setup.sh"

seconds=${1:-30}
build=${VISTRAMA_FUZZ_BUILD:-$VISTRAMA_ROOT/build-fuzz}
here=$VISTRAMA_ROOT/tests/fuzz

ensure_packages "${BUILD_PACKAGES[@]}" "${SANITIZE_PACKAGES[@]}"
VISTRAMA_LOG=$build/logs/build.log build_preset fuzz "$build" index_loader_fuzzer picture_loader_fuzzer

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$here/leaks.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen

failed=()

# run_fuzzer NAME CORPUS [libFuzzer flags...]
run_fuzzer() {
  local name=$1 corpus=$2
  shift 2
  local work=$build/fuzz/work/$name artifacts=$build/fuzz/artifacts
  mkdir -p "$work" "$artifacts"
  cp "$here/corpus/$corpus"/* "$work/"
  local log=$build/fuzz/$name.log
  # A fuzzer stopped for a fault cannot remove its scratch folder: give it one of ours.
  local scratch
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/vistrama-fuzz-run.XXXXXX")
  say "fuzzing $name for $seconds s (log: $log)"
  # Decoders warn about every broken input; the log keeps that, the terminal gets the
  # outcome: the final statistics, or the report of what went wrong.
  if TMPDIR=$scratch "$build/fuzz/$name" "$work" -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$@" >"$log" 2>&1; then
    rm -rf "$scratch"
    grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' "$log" || true
  else
    rm -rf "$scratch"
    failed+=("$name")
    grep -v -E '^#[0-9]+' "$log" | tail -n 40
  fi
}

run_fuzzer index_loader_fuzzer index -dict="$here/index.dict" -timeout=10 -rss_limit_mb=1024
# A small quarantine of freed memory, so that the resident memory measured is close to what
# the loader itself holds: every picture must load within 300 MB.
ASAN_OPTIONS=quarantine_size_mb=16 \
  run_fuzzer picture_loader_fuzzer pictures -timeout=20 -rss_limit_mb=300

if [ ${#failed[@]} -gt 0 ]; then
  say "fuzzing found faults in: ${failed[*]} (inputs in $build/fuzz/artifacts)"
  exit 1
fi
