#!/usr/bin/env bash
# Kills a batch import at each system call of its save that writes, flushes
# or renames (strace's fault injection, one call after another), then opens
# the project: both tables must be the ones from before the save or both the
# ones from after it, and no temporary file may be left.
#   kill_during_save.sh WAYBOOK PROJECT_STATE SAMPLE_DIR
set -euo pipefail
waybook=$1
state=$2
sample=$3
if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
  echo "SKIP: strace cannot trace here"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/trip.gpx" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="55.75" lon="37.61"><name>Camp</name></wpt>
  <wpt lat="55.76" lon="37.62"><name>Spring</name></wpt>
</gpx>
GPX

fresh() {
  rm -rf "$work/p"
  mkdir "$work/p"
  cp "$sample"/Categorymarks.sml "$sample"/marks.sml "$work/p/"
}
# The shell's own "Killed" report goes to its standard error: kept quiet.
import() {
  exec 3>&2 2>/dev/null
  "$@" "$waybook" -import "$work/trip.gpx" -category "Trip" -project "$work/p" >/dev/null 2>&1
  local status=$?
  exec 2>&3 3>&-
  return $status
}

fresh
before=$("$state" "$work/p")
import env
after=$("$state" "$work/p")
if [ "$before" = "$after" ]; then
  echo "FAIL: the import changed nothing"
  exit 1
fi

points=0
failed=0
for calls in "rename,renameat,renameat2" "write,pwrite64" "fsync,fdatasync" "copy_file_range" "link,linkat" \
             "unlink,unlinkat"; do
  fresh
  import strace -f -qq -o "$work/calls.log" -e trace="$calls"
  count=$(grep -c -E "^([0-9]+ +)?($(tr , '|' <<<"$calls"))\(" "$work/calls.log" || true)
  echo "$calls: $count calls"
  for ((n = 1; n <= count; n++)); do
    fresh
    import strace -f -qq -o /dev/null -e trace="$calls" -e inject="$calls:signal=KILL:when=$n" || true
    points=$((points + 1))
    got=$("$state" "$work/p" 2>&1) || true
    left=$(find "$work/p" -name '*.tmp-*' -o -name 'waybook.commit' | wc -l)
    if [ "$got" != "$before" ] && [ "$got" != "$after" ]; then
      echo "FAIL: killed at $calls call $n: the tables are torn:"
      echo "$got"
      failed=$((failed + 1))
    elif [ "$left" -ne 0 ]; then
      echo "FAIL: killed at $calls call $n: $left temporary files left after the next open"
      failed=$((failed + 1))
    fi
  done
done
echo "$points injection points, $failed failures"
[ "$points" -gt 10 ] || { echo "FAIL: too few injection points: $points"; exit 1; }
[ "$failed" -eq 0 ]
