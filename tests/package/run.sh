#!/usr/bin/env bash
# The Debian package: builds it, checks it with lintian, then installs it with apt-get
# into a throw-away root (this machine's own root seen through an overlay, in a private
# mount namespace) and checks there what a user gets: the program on the PATH, the file
# type known without a first start, a show opened through the desktop entry, and a purge
# that leaves nothing behind. The machine itself never changes: the overlay and every
# process in it go away when the test ends, however it ends.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/setup.sh"

say "package: checking the tools"
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_TEST_PACKAGES[@]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the throw-away root needs root rights (mount namespaces and overlayfs)"
  exit 0
fi

# What the throw-away root needs, tried on a small overlay first: a mount namespace of its
# own (unshare fails where / is no mount point, as in a plain chroot) and overlayfs on a
# tmpfs.
throwaway_root_problem() {
  local probe outcome
  [ -d /dev/shm ] && [ -w /dev/shm ] || {
    echo "no writable /dev/shm for the overlay's upper layer"
    return
  }
  probe=$(mktemp -d /dev/shm/vistrama-package-probe.XXXXXX)
  mkdir "$probe/lower" "$probe/upper" "$probe/work" "$probe/root"
  outcome=$(unshare --mount --propagation private mount -t overlay overlay \
    -o "lowerdir=$probe/lower,upperdir=$probe/upper,workdir=$probe/work" "$probe/root" 2>&1) ||
    printf '%s\n' "${outcome:-unshare and an overlay mount failed}" | head -n 1
  rm -rf "$probe"
}
problem=$(throwaway_root_problem)
if [ -n "$problem" ]; then
  echo "SKIP: no throw-away root here: $problem"
  exit 0
fi

started=$(date +%s)
say "package: building"
build_vistrama >/dev/null
package_folder="$VISTRAMA_BUILD/package"
rm -rf "$package_folder"
(cd "$VISTRAMA_BUILD" && cpack -G DEB -B "$package_folder" >/dev/null)
deb=$(ls "$package_folder"/vistrama_*.deb)
say "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

say "package: lintian"
# lintian leaves its ELF cache (mldbm-elf-*) in the temporary folder: give it one of its own.
lintian_tmp=$(mktemp -d "${TMPDIR:-/tmp}/vistrama-lintian.XXXXXX")
lintian_log=$(TMPDIR=$lintian_tmp lintian --fail-on error "$deb" 2>&1) || {
  rm -rf "$lintian_tmp"
  printf '%s\n' "$lintian_log"
  echo "FAIL: lintian reports errors"
  exit 1
}
rm -rf "$lintian_tmp"
[ -z "$lintian_log" ] || printf '%s\n' "$lintian_log"
echo "ok: lintian reports no error"

# The overlay's upper layer lies on a tmpfs: overlayfs refuses one inside its lower
# layer, the root.
scratch=$(mktemp -d /dev/shm/vistrama-package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/upper" "$scratch/work" "$scratch/root"
# The scripts go in with the package: the repository may lie where the root's fresh /tmp
# or another mount hides it.
cp "$deb" "$here/in_root.sh" "$scratch/upper/"
cp "$VISTRAMA_ROOT/tests/e2e/lib.sh" "$scratch/upper/e2e_lib.sh"

say "package: installing into a throw-away root"
# --pid --fork: when the test's shell ends, everything it started in there ends too.
timeout 600 unshare --mount --pid --fork --propagation private bash -euc '
  scratch=$1 lib=$2 deb=$3
  root=$scratch/root
  mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --rbind /sys "$root/sys"
  mount -t tmpfs tmpfs "$root/tmp"
  mount -t tmpfs tmpfs "$root/run"
  cp "$root/$(basename "$deb")" "$root/tmp/"
  exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    VISTRAMA_E2E_LIB="$lib" bash "/in_root.sh" "/tmp/$(basename "$deb")"
' bash "$scratch" /e2e_lib.sh "$deb"
say "package: passed in $(($(date +%s) - started)) s"
