#!/usr/bin/env bash
# The Debian package: builds it, checks it with lintian, then installs it with apt-get
# into a throw-away root (this machine's own root seen through an overlay, in a private
# mount namespace) and checks there what a user gets: the program on the PATH, the file
# type known without a first start, a show opened through the desktop entry, and a purge
# that leaves nothing behind. The machine itself never changes: the overlay and every
# process in it go away when the test ends, however it ends.
#
# The overlay shows the live root, so the machine's own package manager must hold still
# while it is used: the suite waits until dpkg and apt hold none of their locks, and runs
# once more on a fresh overlay when /var/lib/dpkg/status changed during a run. Each
# apt-get in the root has VISTRAMA_PACKAGE_APT_SECONDS (240) to end.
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

# Whatever the suite leaves in the shared temporary folders goes when it ends, however it
# ends; the throw-away root goes with the process that holds it.
lintian_tmp='' scratch='' in_root_pid=''
cleanup() {
  if [ -n "$in_root_pid" ]; then
    kill "$in_root_pid" 2>/dev/null || true
    wait "$in_root_pid" 2>/dev/null || true
  fi
  rm -rf "$lintian_tmp" "$scratch"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The live package manager's locks, and the file that each of its changes rewrites.
live_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/cache/apt/archives/lock
            /var/lib/apt/lists/lock)
live_status=/var/lib/dpkg/status
wait_seconds=300
apt_seconds=${VISTRAMA_PACKAGE_APT_SECONDS:-240}
root_seconds=600

# Prints "LOCK held by process PID (COMMAND)" for the first live lock that someone holds,
# fcntl or flock alike, as /proc/locks lists them by device and inode.
live_lock_holder() {
  local lock dev inode id pid
  for lock in "${live_locks[@]}"; do
    read -r dev inode < <(stat -c '%d %i' "$lock" 2>/dev/null) || continue
    id=$(printf '%02x:%02x:%d' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) \
      "$inode")
    pid=$(awk -v id="$id" '{ for (i = 2; i <= NF; i++) if ($i == id) { print $(i - 1); exit } }' \
      /proc/locks)
    if [ -n "$pid" ]; then
      printf '%s held by process %s (%s)\n' "$lock" "$pid" \
        "$(ps -o comm= -p "$pid" 2>/dev/null || echo 'an open file')"
      return
    fi
  done
  return 0
}

live_status_stamp() { stat -c '%i %s %y' "$live_status" 2>/dev/null || true; }

wait_for_live_package_manager() {
  local holder deadline=$((SECONDS + wait_seconds)) said=
  while holder=$(live_lock_holder) && [ -n "$holder" ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "FAIL: the machine's own package manager stayed busy for $wait_seconds s ($holder), so the throw-away root has no stable view of it"
      exit 1
    fi
    [ -n "$said" ] || say "package: waiting for the machine's own package manager ($holder)"
    said=1
    sleep 2
  done
}

# run_in_root: installs, checks and purges in a fresh throw-away root; returns what
# in_root.sh returns, 124 when the whole root took too long.
run_in_root() {
  rm -rf "$scratch"
  # The overlay's upper layer lies on a tmpfs: overlayfs refuses one inside its lower
  # layer, the root.
  scratch=$(mktemp -d /dev/shm/vistrama-package.XXXXXX)
  mkdir -p "$scratch/upper" "$scratch/work" "$scratch/root"
  # The scripts go in with the package: the repository may lie where the root's fresh /tmp
  # or another mount hides it.
  cp "$deb" "$here/in_root.sh" "$scratch/upper/"
  cp "$VISTRAMA_ROOT/tests/e2e/lib.sh" "$scratch/upper/e2e_lib.sh"
  # --kill-child: when unshare ends, however, the root's first process is killed and every
  # process in there with it. The wait is in the background so that a signal to the suite
  # ends it at once.
  timeout "$root_seconds" unshare --mount --pid --kill-child --propagation private bash -euc '
    scratch=$1 lib=$2 deb=$3 apt_seconds=$4
    root=$scratch/root
    mount -t overlay overlay -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --rbind /sys "$root/sys"
    mount -t tmpfs tmpfs "$root/tmp"
    mount -t tmpfs tmpfs "$root/run"
    cp "$root/$(basename "$deb")" "$root/tmp/"
    exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
      VISTRAMA_E2E_LIB="$lib" VISTRAMA_APT_SECONDS="$apt_seconds" \
      bash "/in_root.sh" "/tmp/$(basename "$deb")"
  ' bash "$scratch" /e2e_lib.sh "$deb" "$apt_seconds" &
  in_root_pid=$!
  local status=0
  wait "$in_root_pid" || status=$?
  in_root_pid=
  return "$status"
}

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
  printf '%s\n' "$lintian_log"
  echo "FAIL: lintian reports errors"
  exit 1
}
rm -rf "$lintian_tmp"
[ -z "$lintian_log" ] || printf '%s\n' "$lintian_log"
echo "ok: lintian reports no error"

for attempt in 1 2; do
  wait_for_live_package_manager
  stamp=$(live_status_stamp)
  say "package: installing into a throw-away root"
  status=0
  run_in_root || status=$?
  busy=
  if [ "$(live_status_stamp)" != "$stamp" ]; then
    busy="$live_status changed during the run"
  fi
  # A run over a root that changed beneath it proves nothing either way; a lock held now
  # with the status unchanged (apt still downloading, say) is only worth naming.
  holder=$(live_lock_holder)
  busy=${busy:+$busy${holder:+; }}$holder
  if [ "$(live_status_stamp)" = "$stamp" ] || [ "$attempt" -eq 2 ]; then break; fi
  say "package: the machine's own package manager changed $live_status during the run: once more on a fresh root"
done

busy_note=
[ -z "$busy" ] || busy_note=", while the machine's own package manager was busy ($busy)"
timed_out=$scratch/upper/apt-timed-out
if [ "$status" -eq 124 ]; then
  echo "FAIL: the throw-away root did not finish in $root_seconds s$busy_note"
  exit 1
elif [ "$status" -ne 0 ] && [ -s "$timed_out" ]; then
  echo "FAIL: $(cat "$timed_out")$busy_note"
  exit 1
elif [ "$status" -ne 0 ]; then
  [ -z "$busy" ] || echo "FAIL: the throw-away root failed$busy_note"
  exit "$status"
fi
say "package: passed in $(($(date +%s) - started)) s"
