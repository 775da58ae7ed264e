#!/usr/bin/env bash
# Builds waybook and starts it on the bundled sample project.
# The program opens the folder it stands in ("Load"), so it is installed
# into run/ beside a fresh copy of the sample project (run/marksdb, with the
# shared icon folder run/MarksIcons beside it). Arguments are passed on, so
# `./run.sh -exportKMZ` writes run/marksdb/waybook.kmz.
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
# The map preview's plugin is loaded from beside the executable.
cp "$build_dir/waybook/waybook_map.so" run/marksdb/waybook_map.so
cd run/marksdb

# The window needs a display; without one it runs on a virtual X display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ] &&
  [[ "${1:-}" != -export* ]]; then
  echo "run.sh: no display found; waybook runs on a virtual X display (xvfb-run)" >&2
  exec xvfb-run -a ./waybook "$@"
fi
exec ./waybook "$@"
