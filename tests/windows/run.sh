#!/usr/bin/env bash
# The Windows side under Wine. Cross-builds Vistrama.exe, its zip and its installer with
# mingw-w64 and NSIS, and the test programs of this folder, all with the windows preset;
# then, in one fresh Wine prefix on a private X server of 800 x 600 without a window
# manager:
#   - the Win32 platform's rules on their inputs (win32_platform_checks.exe),
#   - the end-to-end tests e2e/test_*.sh of the real program, unpacked from its zip, and
#     of its installer,
#   - file type registration with the real registry calls (register_under_wine.exe).
# An argument runs only the end-to-end tests whose names match it (run.sh commands).
# Exits non-zero when anything fails. Installs the compiler, Wine, the X tools and the
# Traditional Chinese locale (for code page 950) when they are missing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
program_build=${VISTRAMA_WINDOWS_BUILD:-$root/build-windows}
tests_build=$program_build/tests/windows
source "$root/scripts/setup.sh"

# Wine takes its ANSI code page from the locale: zh_TW gives 950, in which the file
# type's description has the byte count that Windows gives it in Taiwan, and Chinese
# glyphs for the boxes.
choose_locale() {
  if ! locale -a 2>/dev/null | grep -qix 'zh_TW.utf8'; then
    as_root localedef -i zh_TW -f UTF-8 zh_TW.UTF-8 2>/dev/null || true
  fi
  if locale -a 2>/dev/null | grep -qix 'zh_TW.utf8'; then
    export LANG=zh_TW.UTF-8 LC_ALL=zh_TW.UTF-8 VISTRAMA_EXPECT_CODE_PAGE=950
  else
    echo "note: no zh_TW.UTF-8 locale; Wine runs in its default code page"
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
  fi
}

build() {
  VISTRAMA_LOG=$program_build/logs/build.log build_preset windows "$program_build"
}

# One of the checks that ctest runs under Wine, by its name.
run_check() {
  quiet_wine ctest --test-dir "$program_build" -R "^$1\$" --output-on-failure --no-tests=error
}

xvfb_pid=
start_x() {
  local display_file="$WIN_TMP/display" i
  Xvfb -displayfd 9 -screen 0 800x600x24 -nolisten tcp -noreset 9>"$display_file" \
    >"$WIN_TMP/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for ((i = 0; i < 100; i++)); do
    if [[ -s "$display_file" ]]; then
      export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
      return 0
    fi
    sleep 0.1
  done
  echo "Xvfb did not start" >&2
  return 1
}

cleanup() {
  timeout 30 wineserver -k 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$WIN_TMP"
}

# One fresh prefix: built once (about 15 s), with boxes that keep their captions without
# a window manager, and a wineserver that stays, so that each start takes a moment.
prepare_prefix() {
  export WINEPREFIX="$WIN_TMP/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineserver -p
  timeout 300 wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  mkdir -p "$WINEPREFIX/drive_c/scratch"
  (cd "$WINEPREFIX/drive_c" && cmake -E tar xf "$program_build/Vistrama.zip")
}

quiet_wine() { "$@" 2> >(grep -v -e wine32 -e multiarch -e 'i386' >&2); }

ensure_packages "${WINDOWS_TEST_PACKAGES[@]}"
choose_locale
build

WIN_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vistrama-wine-XXXXXX")
# Wine leaves folders of its own in the temporary folder; they go with the run's.
export TMPDIR="$WIN_TMP/tmp"
mkdir -p "$TMPDIR"
export WIN_TMP WIN_PROBE="$tests_build/wine_probe.exe" WIN_SETUP="$program_build/Vistrama-setup.exe"
unset WAYLAND_DISPLAY
trap cleanup EXIT
trap 'echo "run.sh: failed at line $LINENO" >&2' ERR
started=$(date +%s)
start_x
prepare_prefix

failed=()
# Windows 7 has no SHCORE.dll: what the program needs of it is looked up when it runs.
if x86_64-w64-mingw32-objdump -p "$program_build/Vistrama.exe" | grep -qi 'DLL Name: shcore'; then
  echo "FAIL: Vistrama.exe imports SHCORE.dll"
  failed+=(imports)
fi
echo "== Win32 platform checks"
run_check win32_platform_checks || failed+=(win32_platform_checks)
for script in "$here"/e2e/test_${1:-*}.sh; do
  echo "== $(basename "$script" .sh)"
  (source "$here/e2e/lib.sh" && source "$script") || failed+=("$(basename "$script" .sh)")
done
# Registration last: it writes the file type for a program of its own folder.
echo "== registration"
run_check registration || failed+=(registration)

echo "Windows suite: $(($(date +%s) - started)) s under Wine"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all Windows tests passed"
