#!/usr/bin/env bash
# Cross-builds file type registration for Windows with mingw-w64 and runs it under Wine:
# it registers into Wine's registry with the real registry calls and reads every value
# back. Exits non-zero when anything fails. Installs the compiler, Wine and the
# Traditional Chinese locale (for code page 950) when they are missing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${VISTRAMA_MINGW_BUILD:-$root/build-mingw}

install_missing() {
  local packages=()
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || packages+=(g++-mingw-w64-x86-64-posix)
  command -v wine >/dev/null || packages+=(wine wine64)
  command -v cmake >/dev/null || packages+=(cmake make)
  command -v localedef >/dev/null && [ -d /usr/share/i18n/locales ] || packages+=(locales)
  [ ${#packages[@]} -eq 0 ] && return
  echo "installing ${packages[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${packages[@]}"
}

# Wine takes its ANSI code page from the locale: zh_TW gives 950, in which the file
# type's description has the byte count that Windows gives it in Taiwan.
choose_locale() {
  if ! locale -a 2>/dev/null | grep -qix 'zh_TW.utf8'; then
    localedef -i zh_TW -f UTF-8 zh_TW.UTF-8 2>/dev/null || true
  fi
  if locale -a 2>/dev/null | grep -qix 'zh_TW.utf8'; then
    export LANG=zh_TW.UTF-8 LC_ALL=zh_TW.UTF-8 VISTRAMA_EXPECT_CODE_PAGE=950
  else
    echo "note: no zh_TW.UTF-8 locale; the description is checked in Wine's default code page"
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
  fi
}

install_missing
choose_locale

cmake -S "$here" -B "$build" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2

prefix=$(mktemp -d "${TMPDIR:-/tmp}/vistrama-wine-XXXXXX")
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  timeout 30 wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

# The first start of a prefix builds it and takes a while; no window is needed.
timeout 300 wineboot -i 2>/dev/null
timeout 120 wine "$build/register_under_wine.exe" 2> >(grep -v -e wine32 -e multiarch -e 'i386' >&2)
