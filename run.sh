#!/usr/bin/env bash
# Builds Vistrama when needed and starts a show: ./run.sh [index-file]
# Without an argument the show of Index.vtm beside the program starts (the sample show).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/setup.sh"

if ! has_display; then
  say "no display: start it from a graphical session (DISPLAY or WAYLAND_DISPLAY is not set)"
  exit 1
fi
export VISTRAMA_LOG=$VISTRAMA_BUILD/logs/run.log
mkdir -p "$(dirname "$VISTRAMA_LOG")"
: >"$VISTRAMA_LOG"
ensure_packages "${BUILD_PACKAGES[@]}"
ensure_chinese_font
# Only the program and its sample show: the tests are test.sh's business. The program's
# objects are the ones test.sh builds too, so neither command redoes the other's work.
build_vistrama vistrama

# A relative path that names a file from here is handed over as an absolute path; the
# program itself takes relative paths from its own folder.
if [ $# -ge 1 ] && [ -e "$1" ] && [ "${1#/}" = "$1" ]; then
  set -- "$(realpath "$1")" "${@:2}"
fi
exec "$VISTRAMA_BUILD/vistrama" "$@"
