#!/usr/bin/env bash
# Installs the build dependencies, builds Quillon and starts it (arguments go to Quillon).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TESTS=OFF
cmake --build build/release
exec build/release/src/quillon "$@"
