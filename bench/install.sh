#!/usr/bin/env bash
# Installs what the side-by-side bench needs on Debian 12, beside the build's own
# packages: an X server without a screen and a window manager (nsxiv and qimgv go full
# screen only through one), ImageMagick and libjpeg-turbo's tools for the pictures, the
# XTest headers for paint_watch, gnuplot for the chart and python3 for the report.
#   bench/install.sh            the bench itself
#   bench/install.sh --peers    also the viewers it runs beside Vistrama: feh, nsxiv, qimgv
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/scripts/setup.sh"
BENCH_PACKAGES=(xvfb openbox x11-utils imagemagick libjpeg-turbo-progs libxtst-dev
                gnuplot-nox python3 fonts-dejavu-core libheif-examples libavif-bin
                libjxl-tools)
PEER_PACKAGES=(feh nsxiv qimgv)
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
[ "${1:-}" = --peers ] && ensure_packages "${PEER_PACKAGES[@]}"
exit 0
