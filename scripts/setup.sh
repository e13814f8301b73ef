# Shared set-up of run.sh, test.sh and the suites' tests/*/run.sh: installs what is missing
# (Debian 12), configures from CMakePresets.json and builds, showing progress as it goes.
# Sourced, not run.

VISTRAMA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VISTRAMA_BUILD=${VISTRAMA_BUILD:-$VISTRAMA_ROOT/build}
# Paths inside the clone are hashed relative to it, so clones share the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$VISTRAMA_ROOT}

BUILD_PACKAGES=(cmake make g++ pkg-config ccache qt6-base-dev qt6-image-formats-plugins
                qt6-qpa-plugins libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
                libjpeg-dev libpng-dev libwebp-dev libtiff-dev libgif-dev
                libx11-dev libxcb1-dev libxcb-randr0-dev libxss-dev fontconfig libexiv2-dev scdoc
                libheif-dev libde265-dev libdav1d-dev libjxl-dev qt6-svg-dev qt6-wayland
                libdeflate-dev liblcms2-dev)
TEST_PACKAGES=(xvfb xauth xdotool xclip x11-utils x11-apps x11-xserver-utils imagemagick
               openbox icewm weston xdg-utils dbus-daemon
               libfile-mimeinfo-perl shared-mime-info desktop-file-utils clang clang-format
               libclang-rt-14-dev procps psmisc python3 libglib2.0-bin
               libheif-examples libavif-bin libjxl-tools)
SANITIZE_PACKAGES=(clang-14 libclang-rt-14-dev)
PACKAGE_TEST_PACKAGES=(dpkg-dev lintian appstream desktop-file-utils xdg-utils
                       libfile-mimeinfo-perl shared-mime-info xvfb xauth xdotool imagemagick
                       procps util-linux)
WINDOWS_TEST_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
                       nsis cmake make g++ qt6-base-dev python3 xvfb xdotool x11-utils
                       imagemagick locales)

say() { printf 'vistrama: %s\n' "$*" >&2; }

# The log that installs and builds write to; callers may name their own.
setup_log() {
  local log=${VISTRAMA_LOG:-$VISTRAMA_BUILD/logs/setup.log}
  mkdir -p "$(dirname "$log")"
  printf '%s\n' "$log"
}

# status_line TEXT [PLAIN]: on a terminal, TEXT replaces the line in place; elsewhere
# PLAIN (TEXT when not given) is printed as a line of its own, only when it changes.
status_line() {
  local plain=${2-$1}
  if [ -t 2 ]; then
    printf '\r\033[K%s' "vistrama: ${1:0:$((${COLUMNS:-100} - 12))}" >&2
    STATUS_OPEN=1
  elif [ -n "$plain" ] && [ "$plain" != "${STATUS_LAST:-}" ]; then
    say "$plain"
    STATUS_LAST=$plain
  fi
}

status_done() {
  if [ -n "${STATUS_OPEN:-}" ]; then printf '\r\033[K' >&2; fi
  STATUS_OPEN= STATUS_LAST=
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else say "need root rights to run: $*"; return 1
  fi
}

# Prints, one a line, the packages of the arguments that are not installed.
missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      printf '%s\n' "$package"
  done | sort -u
}

# Reads apt-get's status lines: they go to the log beside apt's own output, and
# become the progress line.
apt_progress() {
  local total=$1 log=$2 line unpacked=0 seen=' ' package percent text
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ $line =~ ^dlstatus:[0-9]+:([0-9]+)[0-9.]*:(.*)$ ]]; then
      status_line "installing $total packages: downloading, ${BASH_REMATCH[1]}% (${BASH_REMATCH[2]})" \
        "installing $total packages: downloading"
    elif [[ $line =~ ^pmstatus:([^:]+(:[a-z0-9]+)?):([0-9]+)[0-9.]*:(.*)$ ]]; then
      package=${BASH_REMATCH[1]} percent=${BASH_REMATCH[3]} text=${BASH_REMATCH[4]}
      if [[ $text == Unpacking* && $seen != *" $package "* ]]; then
        seen+="$package " unpacked=$((unpacked + 1))
      fi
      status_line "installing: $unpacked of $total packages unpacked, $percent% ($text)" \
        "installing $total packages: $((percent / 25 * 25))%"
    fi
  done
  status_done
}

# Installs every package of the arguments that is not installed yet.
ensure_packages() {
  local missing log total status
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  log=$(setup_log)
  say "installing ${missing[*]} (log: $log)"
  export DEBIAN_FRONTEND=noninteractive
  status_line "updating the package lists"
  if ! as_root apt-get update >>"$log" 2>&1; then
    status_done
    say "apt-get update failed; see $log"
    return 1
  fi
  total=$(apt-get -s install --no-install-recommends "${missing[@]}" 2>/dev/null |
    grep -c '^Inst ' || true)
  # The status lines need a descriptor of their own: where they share apt's standard
  # output, the packages' own scripts get I/O errors writing to it and fail to configure.
  # sudo closes descriptors beyond the standard three, so the root side opens it.
  status=0
  as_root sh -c 'log=$1; shift; exec 3>&1; exec "$@" >>"$log" 2>&1' sh "$log" \
    apt-get install -y --no-install-recommends -o APT::Status-Fd=3 -o Dpkg::Use-Pty=0 \
    "${missing[@]}" > >(apt_progress "${total:-?}" "$log") || status=$?
  wait $! || true
  if [ "$status" -ne 0 ]; then
    tail -n 20 "$log" >&2
    say "installing failed; the whole log is $log"
    return 1
  fi
  if [ "${total:-}" = 1 ]; then say "installed 1 package"; else say "installed ${total:-the} packages"; fi
}

# What installing the arguments takes: how many packages and how much to download.
install_plan() {
  local missing uris count bytes
  mapfile -t missing < <(missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  if uris=$(apt-get install --print-uris -qq --no-install-recommends "${missing[@]}" 2>/dev/null) &&
    [ -n "$uris" ]; then
    count=$(grep -c "^'" <<<"$uris")
    bytes=$(awk '/^'"'"'/ { sum += $3 } END { printf "%d", sum }' <<<"$uris")
    say "will install ${missing[*]}: $count packages with what they need, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MiB to download"
  else
    say "will install ${missing[*]} and what they need (sizes once the package lists are fetched)"
  fi
}

# Traditional Chinese texts need a font that holds them.
ensure_chinese_font() {
  if [ -z "$(fc-list :lang=zh-tw 2>/dev/null)" ]; then ensure_packages fonts-noto-cjk; fi
}

compiler_launcher() {
  if command -v ccache >/dev/null 2>&1; then
    printf '%s\n' -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
  fi
}

# configure_preset PRESET FOLDER [cmake arguments]: configures FOLDER from the preset the
# first time; arguments update an existing configuration.
configure_preset() {
  local preset=$1 folder=$2 log launcher
  shift 2
  log=$(setup_log)
  # A folder configured from other presets takes them again: a cached setting of an
  # older preset would otherwise stay (and leave targets out) for good. The folder keeps
  # the checksum of the presets it was configured from.
  local presets
  presets=$(cksum <"$VISTRAMA_ROOT/CMakePresets.json")
  if [ ! -f "$folder/CMakeCache.txt" ] ||
    [ "$(cat "$folder/presets.cksum" 2>/dev/null)" != "$presets" ]; then
    mapfile -t launcher < <(compiler_launcher)
    status_line "configuring $preset in $folder"
    if ! cmake -S "$VISTRAMA_ROOT" --preset "$preset" -B "$folder" "${launcher[@]}" "$@" \
      >>"$log" 2>&1; then
      status_done
      tail -n 20 "$log" >&2
      say "configuring failed; the whole log is $log"
      return 1
    fi
    printf '%s\n' "$presets" >"$folder/presets.cksum"
    status_done
  elif [ $# -gt 0 ]; then
    cmake -S "$VISTRAMA_ROOT" -B "$folder" "$@" >>"$log" 2>&1 || {
      tail -n 20 "$log" >&2
      say "configuring failed; the whole log is $log"
      return 1
    }
  fi
}

# Reads the build's output: everything goes to the log; steps that do work become the
# progress line, so a build with nothing to do says nothing.
build_progress() {
  local what=$1 log=$2 line percent step announced= started=$SECONDS
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ $line =~ ^\[\ *([0-9]+)%\]\ (.*)$ ]] || continue
    percent=${BASH_REMATCH[1]} step=${BASH_REMATCH[2]}
    case $step in
      'Built target '* | 'Automatic '*) continue ;;
      'Building '*) step="compiling $(basename "${step%.o}")" ;;
      'Linking '*) step="linking ${step##* }" ;;
    esac
    if [ -z "$announced" ]; then
      say "$what (log: $log)"
      announced=1
    fi
    status_line "$percent% $step" "$((percent / 10 * 10))% built"
  done
  status_done
  if [ -n "$announced" ]; then say "built in $((SECONDS - started)) s"; fi
}

# build_preset PRESET FOLDER [targets]: builds incrementally, one progress line.
build_preset() {
  local preset=$1 folder=$2 log what status target targets=()
  shift 2
  log=$(setup_log)
  what="building $preset in $folder"
  if [ ! -f "$folder/CMakeCache.txt" ] || [ -z "$(find "$folder" -name '*.o' -print -quit)" ]; then
    what="first build of $preset in $folder, a few minutes"
  fi
  configure_preset "$preset" "$folder" || return 1
  for target in "$@"; do targets+=(--target "$target"); done
  status=0
  # A target that the sources gained since the folder was configured is unknown to its
  # makefiles until CMake has looked at the sources again.
  if [ $# -gt 0 ]; then
    cmake --build "$folder" --target cmake_check_build_system >>"$log" 2>&1 || status=$?
  fi
  { cmake --build "$folder" -j "$(nproc)" "${targets[@]}" 2>&1; } > >(build_progress "$what" "$log") ||
    status=$?
  wait $! || true
  if [ "$status" -ne 0 ]; then
    grep -E -A 8 'error|Error' "$log" | tail -n 40 >&2
    say "the build failed; the whole log is $log"
    return 1
  fi
}

# The configuration that run.sh, test.sh and the package share: one build serves them all.
configure_vistrama() { configure_preset release "$VISTRAMA_BUILD" "$@"; }
build_vistrama() { build_preset release "$VISTRAMA_BUILD" "$@"; }

has_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]
}
