#!/usr/bin/env bash
# Brings the translation sources up to date with the programs' texts: texts
# new or changed in the code come in unfinished (to be translated in Qt
# Linguist or by hand), texts no longer in the code are dropped. The build's
# translation check fails while any text is unfinished.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
for program in waybook glyphsmith; do
  "$lupdate" -silent -no-obsolete -locations none -extensions cpp,h \
    "$root/$program" -ts "$root/$program/translations/${program}_ru.ts"
done
