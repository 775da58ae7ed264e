#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
#   ./test.sh                 the Release build in build/
#   BUILD_DIR=x CMAKE_ARGS="-DWAYBOOK_SANITIZE=ON" CTEST_ARGS="-L unit" ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh

build_dir=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -G Ninja ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j"${JOBS:-2}"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export LC_ALL=C.UTF-8
runtime_dir=$(mktemp -d)
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="$runtime_dir"
# Recovery journals of the windows the tests start stay in the run's own folder.
export XDG_STATE_HOME="$runtime_dir/state"
# shellcheck disable=SC2086
ctest --test-dir "$build_dir" --output-on-failure -j"${JOBS:-2}" ${CTEST_ARGS:-}
