#!/usr/bin/env bash
# Installs everything the build, the application, the tests and the release
# need on a Debian 12 machine: Debian packages, Node.js 20 when the machine's
# is missing or older, then the npm packages of the lock file.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/apt.sh
. scripts/lib/node-bootstrap.sh

APT_PACKAGES=(
  build-essential cmake pkg-config git ca-certificates openssl curl
  libwebkit2gtk-4.1-dev libgtk-3-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libbrotli-dev brotli
  libsodium-dev libarchive-dev minisign
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  postgresql postgresql-15-pgtap libtap-parser-sourcehandler-pgtap-perl libpq-dev
  xvfb xauth x11-utils xdotool openbox imagemagick chromium
  fonts-noto-color-emoji
  librsvg2-bin desktop-file-utils appstream lintian dpkg-dev apt-utils gnupg
  clang-format clang-tidy clang libfuzzer-14-dev libclang-rt-14-dev
)

apt_install "${APT_PACKAGES[@]}"
ensure_node

# Never let a package download a browser: the tests drive Debian's chromium.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
export NEXT_TELEMETRY_DISABLED=1
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
