#!/usr/bin/env bash
# Builds Vistrama and runs every test: formatting, unit, integration (offscreen) and end
# to end (Xvfb); then the suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
# short fuzzing runs, the Windows side under Wine and the Debian package.
# One line a suite, the failures' own output, and the last line "all: N passed, N failed,
# N skipped"; VERBOSE=1 prints everything. Exits non-zero when anything failed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"

logs=$VISTRAMA_BUILD/logs/test
rm -rf "$logs"
mkdir -p "$logs"
export VISTRAMA_LOG=$logs/setup.log

say "logs of this run: $logs"
all_packages=("${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${SANITIZE_PACKAGES[@]}"
              "${PACKAGE_TEST_PACKAGES[@]}" "${WINDOWS_TEST_PACKAGES[@]}")
install_plan "${all_packages[@]}"
if [ ! -f "$VISTRAMA_BUILD/CMakeCache.txt" ]; then
  say "a first run takes about an hour on two cores (four builds, then the Windows suite under Wine); a run with everything built about 20 minutes"
fi

# Every test makes its temporary files in a folder of this run, so that what one leaves
# behind is found and named, whatever else runs on the machine.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/vistrama-test.XXXXXX")
ours_in_shared_tmp() {
  find /tmp /dev/shm -maxdepth 1 \( -name 'vistrama*' -o -name 'integration_*.*' \
    -o -name 'unit_*.*' -o -name 'scratch-*' \) ! -path "$run_tmp" 2>/dev/null | sort
}
shared_before=$(ours_in_shared_tmp)
trap 'rm -rf "$run_tmp"' EXIT
export TMPDIR=$run_tmp
# Without a session's runtime folder Qt makes one in TMPDIR; the run gives it one of its
# own, outside what is checked.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$run_tmp/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

passed=0 failed=0 skipped=0
failed_suites=()

# record NAME PASSED FAILED SKIPPED SECONDS LOG [NOTE]
record() {
  local name=$1 p=$2 f=$3 s=$4 seconds=$5 log=$6 note=${7:-}
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
  [ "$f" -eq 0 ] || failed_suites+=("$name")
  printf 'vistrama: %-22s %4d passed, %d failed, %d skipped  %4d s  %s%s\n' "$name:" "$p" "$f" \
    "$s" "$seconds" "${log#"$VISTRAMA_ROOT"/}" "${note:+  ($note)}" >&2
}

# run_suite NAME LOG COMMAND...: the command's whole output goes to the log (and to the
# terminal with VERBOSE=1); returns its status.
run_suite() {
  local name=$1 log=$2 status=0
  shift 2
  status_line "running $name (log: ${log#"$VISTRAMA_ROOT"/})" ""
  if [ -n "${VERBOSE:-}" ]; then
    { "$@" 2>&1; } > >(tee "$log") || status=$?
    wait $! || true
  else
    "$@" >"$log" 2>&1 || status=$?
  fi
  status_done
  return "$status"
}

# A suite that is one check: passed, failed with its whole output, or skipped with the
# reason it gives in a line "SKIP: reason".
script_suite() {
  local name=$1 log=$logs/$2.log started=$SECONDS status=0 reason
  shift 2
  run_suite "$name" "$log" "$@" || status=$?
  reason=$(sed -n 's/^SKIP: //p' "$log" | head -n 1)
  if [ "$status" -ne 0 ]; then
    record "$name" 0 1 0 $((SECONDS - started)) "$log"
    [ -n "${VERBOSE:-}" ] || cat "$log" >&2
  elif [ -n "$reason" ]; then
    record "$name" 0 0 1 $((SECONDS - started)) "$log" "$reason"
  else
    record "$name" 1 0 0 $((SECONDS - started)) "$log"
  fi
}

# A suite that ends in a ctest run: the counts and the failures come from its JUnit file;
# without one (a build that failed) the suite counts as one failure with its whole log.
ctest_suite() {
  local name=$1 log=$logs/$2.log junit=$logs/$2.xml started=$SECONDS status=0 summary
  local p f s
  shift 2
  run_suite "$name" "$log" "$@" --output-junit "$junit" || status=$?
  if summary=$(python3 "$VISTRAMA_ROOT/scripts/junit_summary.py" "$junit" 2>/dev/null); then
    read -r p f s <<<"${summary%%$'\n'*}"
    # A sanitizer's report after the last test, or a failed run without a failed test.
    if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
    record "$name" "$p" "$f" "$s" $((SECONDS - started)) "$log"
    if [ "$f" -gt 0 ] && [ -z "${VERBOSE:-}" ]; then
      if [[ $summary == *$'\n'* ]]; then printf '%s\n' "${summary#*$'\n'}" >&2; else cat "$log" >&2; fi
    fi
  else
    record "$name" 0 1 0 $((SECONDS - started)) "$log"
    [ -n "${VERBOSE:-}" ] || cat "$log" >&2
  fi
}

# The Windows suite names each of its parts in a line "== part" and the failed ones in a
# last line "failed: part ...".
windows_suite() {
  local log=$logs/windows.log started=$SECONDS status=0 parts failures=()
  run_suite windows "$log" "$VISTRAMA_ROOT/tests/windows/run.sh" || status=$?
  parts=$(grep -c '^== ' "$log" || true)
  read -r -a failures <<<"$(sed -n 's/^failed: //p' "$log" | tail -n 1)"
  if [ "$status" -ne 0 ] && [ ${#failures[@]} -eq 0 ]; then failures=(run.sh); fi
  record windows $((parts - ${#failures[@]} < 0 ? 0 : parts - ${#failures[@]})) \
    "${#failures[@]}" 0 $((SECONDS - started)) "$log"
  if [ ${#failures[@]} -gt 0 ] && [ -z "${VERBOSE:-}" ]; then cat "$log" >&2; fi
}

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
ensure_chinese_font

started=$SECONDS built=1
VISTRAMA_LOG=$logs/build.log build_vistrama || built=
record build $((built)) $((1 - built)) 0 $((SECONDS - started)) "$logs/build.log"

script_suite formatting formatting "$VISTRAMA_ROOT/scripts/check_format.sh"
if [ -n "$built" ]; then
  ctest_suite "unit and integration" unit \
    bash -c 'cd "$1" && shift && ctest --preset release --test-dir "$@" -LE e2e' _ \
    "$VISTRAMA_ROOT" "$VISTRAMA_BUILD"
  ctest_suite "end to end" e2e \
    bash -c 'cd "$1" && shift && ctest --preset release --test-dir "$@" -L e2e' _ \
    "$VISTRAMA_ROOT" "$VISTRAMA_BUILD"
fi
ctest_suite sanitizers sanitize "$VISTRAMA_ROOT/tests/sanitize/run.sh"
script_suite fuzzing fuzz "$VISTRAMA_ROOT/tests/fuzz/run.sh"
windows_suite
script_suite package package "$VISTRAMA_ROOT/tests/package/run.sh"

# Nothing of ours may stay behind, in this run's folder or in the shared ones.
mapfile -t leftovers < <(find "$run_tmp" -mindepth 1 -maxdepth 1 ! -path "$run_tmp/runtime" | sort
  comm -13 <(printf '%s\n' "$shared_before") <(ours_in_shared_tmp))
if [ ${#leftovers[@]} -gt 0 ]; then
  say "left behind in the temporary folders:"
  printf '  %s\n' "${leftovers[@]}" >&2
  record "temporary files" 0 1 0 0 "$run_tmp"
fi

if [ ${#failed_suites[@]} -gt 0 ]; then say "failed: ${failed_suites[*]}"; fi
printf 'all: %d passed, %d failed, %d skipped\n' "$passed" "$failed" "$skipped"
[ "$failed" -eq 0 ]
