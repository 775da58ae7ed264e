#!/usr/bin/env bash
# Builds waybook and starts it on the bundled sample project.
# The program opens the folder it stands in ("Load"), so it is installed
# into run/ beside a fresh copy of the sample project.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja
cmake --build "$build_dir" -j"${JOBS:-2}" --target waybook

rm -rf run
mkdir -p run
cp -r sample/. run/
cp "$build_dir/waybook/waybook" run/marksdb/waybook
cd run/marksdb
exec ./waybook "$@"
