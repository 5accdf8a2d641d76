#!/usr/bin/env bash
# The README's two commands on a fresh Debian: debootstrap makes a new system (bookworm unless
# SUITE says otherwise) in a temporary folder, the repository is cloned into it at its current
# commit (REF for another one), and there, as a new user's machine would run them,
# scripts/run.sh (it installs, builds and opens the window: here under a virtual X server,
# killed after 20 s of running) and scripts/test.sh (every test, as CI runs them) must pass.
# Needs root (debootstrap, chroot, mounts) and Debian's package repository; takes long (the
# packages, the builds and the whole test suite). The logs stay in LOG_DIR (default /tmp).
#   sudo scripts/fresh_debian_test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "debootstrap and chroot need root" >&2; exit 1; }
command -v debootstrap >/dev/null || apt-get -o DPkg::Lock::Timeout=600 install -y -qq debootstrap
suite=${SUITE:-bookworm}
ref=$(git rev-parse "${REF:-HEAD}")
logs=${LOG_DIR:-/tmp}
# The system's own Debian mirror, from its sources in either format (a fresh bookworm has
# only /etc/apt/sources.list); files that are not there are no error.
mirror=$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
         sed -n -e 's/^URIs: *//p' -e 's/^deb \(\[[^]]*\] *\)\{0,1\}\([^ ]*\) .*/\2/p' | grep -v security | head -1 || true)
mirror=${mirror:-http://deb.debian.org/debian}
root=$(mktemp -d /var/tmp/tasto-fresh.XXXXXX)
chmod 755 "$root"
mounts=()
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; --i)); do umount -R -l "${mounts[i]}" 2>/dev/null || true; done
  # The bound /tmp is the same file system as the new system's: nothing is removed while
  # anything is still mounted under it.
  if awk -v root="$root/" 'index($5, root) == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
    echo "mounts remain under $root: left in place" >&2
    return
  fi
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
start=$(date +%s)
# The repository as a user clones it, into a folder every user may enter (some tests run as
# an unprivileged user); cloned first, while the commit is surely there.
mkdir -p "$root/opt"
git clone -q --no-local --no-checkout "$PWD" "$root/opt/tastopisarz"
git -C "$root/opt/tastopisarz" checkout -q "$ref"
echo "cloned $(git log -1 --format='%h %s' "$ref")"
echo "a fresh Debian $suite from $mirror in $root (logs in $logs/fresh-debian-*.log)"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$logs/fresh-debian-debootstrap.log" 2>&1 ||
  { tail -20 "$logs/fresh-debian-debootstrap.log" >&2; exit 1; }
# The sources of an installed Debian: the release, its updates and its security updates.
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
deb ${mirror%/debian}/debian-security $suite-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
# A machine whose connections pass a TLS-inspecting proxy trusts its certificate authority:
# the new system does too (npm reaches its registry over HTTPS).
extra_env=()
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ]; then
  cp "$NODE_EXTRA_CA_CERTS" "$root/etc/extra-ca-certificates.crt"
  extra_env+=(NODE_EXTRA_CA_CERTS=/etc/extra-ca-certificates.crt)
fi
if compgen -G '/usr/local/share/ca-certificates/*.crt' >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
fi

# What a booted system has: /proc, /sys, /dev with its pseudo-terminals and shared memory
# (chromium, the terminal's tests), and /tmp: the host's own, because the X servers of both
# sides share the abstract sockets of X and must see each other's display locks there.
mount_into() { mkdir -p "$root$2"; mount "${@:3}" "$1" "$root$2"; mounts+=("$root$2"); }
mount_into proc /proc -t proc
# The system's own /sys and /dev, bound with every mount under them; as slaves, so that
# nothing done inside reaches the host.
for tree in /sys /dev; do
  mount_into "$tree" "$tree" --rbind
  mount --make-rslave "$root$tree"
done
mount_into /tmp /tmp --bind


in_chroot() { chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM=dumb "${extra_env[@]}" bash -c "cd /opt/tastopisarz && $1"; }
step() {
  local name=$1 t0=$SECONDS
  shift
  echo "== $name"
  if "$@" >"$logs/fresh-debian-$name.log" 2>&1; then
    echo "   passed in $((SECONDS - t0)) s"
  else
    local rc=$?
    echo "   FAILED (exit $rc) after $((SECONDS - t0)) s; the end of $logs/fresh-debian-$name.log:" >&2
    tail -40 "$logs/fresh-debian-$name.log" >&2
    exit 1
  fi
}

# scripts/run.sh on a machine with a display: the window must still be open after 20 s.
# apt does not bring a virtual X server before run.sh has installed it, so the first run
# goes without one (it installs and builds, then says that no display was found).
run_without_display() { in_chroot 'scripts/run.sh </dev/null; test $? -eq 1 && test -x build/tastopisarz'; }
run_in_window() { in_chroot 'xvfb-run -a timeout 20 scripts/run.sh </dev/null; test $? -eq 124'; }
step run-sh run_without_display
step run-sh-window run_in_window
step test-sh in_chroot 'scripts/test.sh </dev/null'
echo "the README's commands passed on a fresh Debian $suite in $(($(date +%s) - start)) s"
