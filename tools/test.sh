#!/usr/bin/env bash
# Installs the build dependencies, then builds and runs every test twice: in a plain debug
# build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer; then runs the
# parsers' fuzz targets for a minute in all (tools/fuzz.sh). Headless.
# The tests of the server engine share one PostgreSQL server for both builds
# (tools/test-server.sh), stopped when this script ends, however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
source tools/test-server.sh
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for config in debug sanitize; do
    sanitize=OFF
    [ "$config" = sanitize ] && sanitize=ON
    cmake -S . -B "build/$config" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=$sanitize
    cmake --build "build/$config"
    ctest --test-dir "build/$config" --output-on-failure --timeout 300 -j2
done
bash tools/fuzz.sh 60
