#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the browser edition, the Debian
# package of both (installed into a fresh Debian), then the test suite again under the address
# and undefined-behaviour sanitizers (without the window back end), then the browser edition's
# page in chromium, then the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

# The browser edition, built once with emscripten (build-web/): the package carries its page
# for the class server, and its own tests run further on.
JOBS="$jobs" scripts/web.sh --build-only

# The Debian package from those builds: lintian, then (as root) an apt install into a fresh
# Debian made with debootstrap, where the program runs as an ordinary user and the class
# server serves the page.
if [ "$(id -u)" -eq 0 ]; then
  scripts/package_test.sh build
else
  TASTO_PACKAGE_CHROOT=0 scripts/package_test.sh build
fi

# The sanitizer build is also the build without the window: no SDL is looked for, compiled
# or linked, which proves that the core, the tools and the unit tests stand without it.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTASTO_SANITIZE=ON -DTASTO_WINDOW=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON --no-warn-unused-cli >/dev/null
cmake --build build-sanitize -j"$jobs"
# The real X server's tests and the slow whole-program runs on the real clock ran above.
(cd build-sanitize && ctest --output-on-failure -j"$jobs" -LE "window|slow")

# As root, permissions do not bite and the read-only folder cases skip themselves: run them
# once more as an unprivileged user where the system allows it.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    build/tasto_tests --gtest_filter='*ReadOnly*:*FailedSave*' --gtest_brief=1
fi

# The browser edition's page in Debian's chromium driven by playwright-core.
(cd tests/web && node --test)

# The fuzz targets for a bounded time (TASTO_FUZZ_SECONDS each, 0 to leave them out).
if [ "${TASTO_FUZZ_SECONDS:-30}" -gt 0 ]; then
  scripts/fuzz.sh "${TASTO_FUZZ_SECONDS:-30}"
fi
