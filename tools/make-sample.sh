#!/usr/bin/env bash
# Makes the bundled sample project again with our own generator:
#   sample/marksdb/{Categorymarks.sml,marks.sml,MarksIcons/*.png} and
#   sample/MarksIcons/*.png (the folder of the icon index).
# Keep the numbers in step with sampleOptions() in bench/generator/generator_test.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target waybook-generate
rm -f sample/marksdb/Categorymarks.sml sample/marksdb/marks.sml
rm -f sample/marksdb/MarksIcons/*.png sample/MarksIcons/*.png
"$build_dir/bench/generator/waybook-generate" sample/marksdb 30 --seed 7 --max-points 12 --sibling-icons
ls -l sample/marksdb sample/marksdb/MarksIcons sample/MarksIcons
