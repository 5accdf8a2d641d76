#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack in BUILD_DIR (default build/, built
# already, as the web build whose page it carries: build-web/, scripts/web.sh --build-only),
# checked with lintian (no error and no warning may remain), then installed with
# apt into a fresh Debian made by debootstrap, where tests/install/installed_test.sh runs
# the program as an ordinary user under Xvfb. Needs root (debootstrap, chroot, mounts) and
# Debian's package repository; TASTO_PACKAGE_CHROOT=0 stops after lintian.
#   scripts/package_test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)

rm -f "$build"/tastopisarz_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/tastopisarz_*.deb)
echo "package: $deb ($(stat -c %s "$deb") bytes)"
dpkg-deb -f "$deb" Package Version Depends
lintian --fail-on error,warning --display-level '>=warning' "$deb"
echo "lintian: no errors or warnings"

if [ "${TASTO_PACKAGE_CHROOT:-1}" = 0 ]; then exit 0; fi
[ "$(id -u)" -eq 0 ] || { echo "the install in a fresh Debian needs root" >&2; exit 1; }
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
# The system's own Debian mirror, from its sources in either format (a fresh bookworm has
# only /etc/apt/sources.list); files that are not there are no error.
mirror=$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
         sed -n -e 's/^URIs: *//p' -e 's/^deb \(\[[^]]*\] *\)\{0,1\}\([^ ]*\) .*/\2/p' | grep -v security | head -1 || true)
mirror=${mirror:-http://deb.debian.org/debian}
root=$(mktemp -d /tmp/tasto-debian.XXXXXX)
chmod 755 "$root"  # the root folder of the new system, which its users must enter
trap 'umount "$root/proc" 2>/dev/null || true; rm -rf --one-file-system "$root"' EXIT
echo "a fresh Debian $suite from $mirror in $root"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$build/debootstrap.log" 2>&1 ||
  { tail -20 "$build/debootstrap.log" >&2; exit 1; }
cp "$deb" "$root/tmp/"
mount -t proc proc "$root/proc"
chroot "$root" sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb")" >"$build/apt-install.log" 2>&1 ||
  { tail -20 "$build/apt-install.log" >&2; exit 1; }
umount "$root/proc"
echo "apt installed $(basename "$deb") with: $(chroot "$root" dpkg-query -W -f='${Depends}' tastopisarz)"
tests/install/installed_test.sh chroot "$build" "$root"
