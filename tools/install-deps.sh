#!/usr/bin/env bash
# Installs what building, running and testing Quillon needs on Debian 12 (run as root).
set -euo pipefail
# postgresql: the server that tools/test-server.sh starts for the tests (its binaries under
# /usr/lib/postgresql/*/bin); libpq-dev: the client library of the server engine.
# clang and libclang-rt-14-dev (libFuzzer's runtime): the fuzz targets of tools/fuzz.sh.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libsqlite3-dev libgmime-3.0-dev
          libicu-dev
          libgtest-dev libgmock-dev libxcb1-dev xvfb xauth zip sqlite3 ccache
          postgresql libpq-dev clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    # Installing postgresql creates and tries to start the system's own cluster ("main", port
    # 5432). The tests never use it; where no init system runs (a container) it just stays
    # down, which does not fail the installation.
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
