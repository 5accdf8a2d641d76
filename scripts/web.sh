#!/usr/bin/env bash
# Builds the browser edition into build-web/ (emscripten) and serves the page on localhost,
# printing its address: each file's brotli or gzip copy of the build (FILE.br, FILE.gz) as
# it is to a browser that takes it. --build-only builds and stops; PORT (default 8080) picks
# the port.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Debian's emscripten needs its node modules on NODE_PATH; emcmake's own node flag for
# threads is one that today's node refuses, so the tools of the build run with this one.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Two configurations: build-web-zgodny/ makes the program's module with ASYNCIFY, for
# browsers that cannot suspend WebAssembly (no JSPI); build-web/ the page with the JSPI
# module, and the other laid beside it.
configure() {  # FOLDER OPTIONS...
  local folder="$1"; shift
  if [ ! -f "$folder/CMakeCache.txt" ]; then
    emcmake cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Release -DTASTO_TESTS=OFF -DTASTO_TERMINAL=OFF -DTASTO_WINDOW=OFF \
      "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" "$@" >/dev/null
  fi
}
configure build-web-zgodny -DTASTO_WEB_JSPI=OFF
cmake --build build-web-zgodny -j"${JOBS:-$(nproc)}" --target tastopisarz-web
configure build-web
grep -q "^TASTO_WEB_FALLBACK_BUILD:PATH=$PWD/build-web-zgodny\$" build-web/CMakeCache.txt ||
  cmake -S . -B build-web "-DTASTO_WEB_FALLBACK_BUILD=$PWD/build-web-zgodny" >/dev/null
cmake --build build-web -j"${JOBS:-$(nproc)}"
[ "${1:-}" = "--build-only" ] && exit 0
exec node tests/web/serve.mjs build-web "${PORT:-8080}"
