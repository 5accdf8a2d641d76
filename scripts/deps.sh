#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, if any is missing,
# and the npm packages of the browser tests (tests/web/, from its package-lock.json).
set -euo pipefail
packages=(cmake g++ clang libclang-rt-14-dev libgtest-dev libcli11-dev libsqlite3-dev libcpp-httplib-dev nlohmann-json3-dev libsodium-dev libpqxx-dev postgresql libsdl2-dev libasound2-dev libx11-dev console-data
          zlib1g-dev xvfb xdotool x11-apps xauth imagemagick hunspell hunspell-pl libxdamage-dev libxtst-dev
          emscripten nodejs chromium desktop-file-utils appstream
          python3 kitty x11-xkb-utils dpkg-dev file lintian debootstrap strace gettext locales)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Debian's nodejs comes without npm (its own package); a nodejs from elsewhere may bring one,
# which Debian's npm package would clash with.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt or an unattended upgrade may hold the lock: wait for it instead of failing.
  apt=(apt-get -o DPkg::Lock::Timeout=600)
  $sudo "${apt[@]}" update -qq
  $sudo "${apt[@]}" install -y -qq "${missing[@]}" >/dev/null
fi

# The browser tests drive Debian's chromium with playwright-core (which downloads no browser).
web_tests="$(dirname "$0")/../tests/web"
if [ ! -d "$web_tests/node_modules/playwright-core" ] ||
   [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
  (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
