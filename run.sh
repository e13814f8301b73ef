#!/usr/bin/env bash
# Builds Vistrama when needed and starts a show: ./run.sh [index-file]
# Without an argument the show of Index.vtm beside the program starts (the sample show).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"

if ! has_display; then
  say "no display: start it from a graphical session (DISPLAY or WAYLAND_DISPLAY is not set)"
  exit 1
fi
ensure_packages "${BUILD_PACKAGES[@]}"
ensure_chinese_font
# Only the program and its sample show: the tests are test.sh's business.
log=$VISTRAMA_BUILD/run-build.log
mkdir -p "$VISTRAMA_BUILD"
say "building the program into $VISTRAMA_BUILD (the first time takes a few minutes)"
if ! build_vistrama vistrama >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  say "the build failed; the whole log is $log"
  exit 1
fi

# A relative path that names a file from here is handed over as an absolute path; the
# program itself takes relative paths from its own folder.
if [ $# -ge 1 ] && [ -e "$1" ] && [ "${1#/}" = "$1" ]; then
  set -- "$(realpath "$1")" "${@:2}"
fi
exec "$VISTRAMA_BUILD/vistrama" "$@"
