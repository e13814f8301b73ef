# Shared set-up of run.sh and test.sh: installs what is missing (Debian 12) and builds.
# Sourced, not run.

VISTRAMA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VISTRAMA_BUILD=${VISTRAMA_BUILD:-$VISTRAMA_ROOT/build}

BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-image-formats-plugins
                qt6-qpa-plugins libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
                libjpeg-dev libpng-dev libwebp-dev libtiff-dev libgif-dev
                libx11-dev libxcb1-dev libxcb-randr0-dev fontconfig libexiv2-dev scdoc
                libheif-dev libjxl-dev qt6-svg-dev qt6-wayland)
TEST_PACKAGES=(xvfb xauth xdotool xclip x11-utils x11-apps x11-xserver-utils imagemagick
               openbox icewm weston xdg-utils
               libfile-mimeinfo-perl shared-mime-info desktop-file-utils clang clang-format
               libclang-rt-14-dev procps psmisc python3 libglib2.0-bin
               libheif-examples libavif-bin libjxl-tools)
PACKAGE_TEST_PACKAGES=(dpkg-dev lintian appstream desktop-file-utils xdg-utils
                       libfile-mimeinfo-perl shared-mime-info xvfb xauth xdotool imagemagick
                       procps)

say() { printf 'vistrama: %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else say "need root rights to run: $*"; return 1
  fi
}

# Installs every package of the arguments that is not installed yet.
ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Traditional Chinese texts need a font that holds them.
ensure_chinese_font() {
  if [ -z "$(fc-list :lang=zh-tw 2>/dev/null)" ]; then ensure_packages fonts-noto-cjk; fi
}

# Configures once; arguments update the configuration (for example -DVISTRAMA_WERROR=ON).
configure_vistrama() {
  if [ ! -f "$VISTRAMA_BUILD/CMakeCache.txt" ]; then
    local launcher=()
    # ccache, where a developer has it, makes rebuilds in other build folders cheap.
    if command -v ccache >/dev/null 2>&1; then
      launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$VISTRAMA_ROOT" -B "$VISTRAMA_BUILD" -DCMAKE_BUILD_TYPE=Release \
      "${launcher[@]}" "$@" >/dev/null
  elif [ $# -gt 0 ]; then
    cmake -S "$VISTRAMA_ROOT" -B "$VISTRAMA_BUILD" "$@" >/dev/null
  fi
}

# Builds incrementally: the named targets, or everything.
build_vistrama() {
  configure_vistrama
  local targets=()
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build "$VISTRAMA_BUILD" -j "$(nproc)" "${targets[@]}"
}

has_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]
}
