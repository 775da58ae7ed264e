#!/usr/bin/env bash
# Times whole batch exports (tables to file, one process each) against
# gpsbabel converting the same points from GPX, on generated projects of
# point marks. Prints the best of three runs, wall and CPU (user + system)
# seconds, and the ratios the export targets are stated in.
#
#   bench/export/run_export_bench.sh [build dir] [mark counts...]
#   default: build 200000 1000000
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(200000 1000000)
bin="$build/bench/export"
command -v gpsbabel >/dev/null || { echo "gpsbabel is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# best <runs> <command...>: the lowest wall and CPU seconds over the runs.
best() {
  local runs=$1 wall=999999 cpu=999999 line w c
  shift
  for ((i = 0; i < runs; i++)); do
    line=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 | tail -1)
    read -r w u s <<<"$line"
    c=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
    wall=$(awk -v a="$w" -v b="$wall" 'BEGIN { print (a < b ? a : b) }')
    cpu=$(awk -v a="$c" -v b="$cpu" 'BEGIN { print (a < b ? a : b) }')
  done
  echo "$wall $cpu"
}

declare -A result
for n in "${sizes[@]}"; do
  root="$work/p$n"
  "$bin/export-bench-project" "$root" "$n"
  mkdir -p "$root/out"
  cd "$root/out"
  for sw in -exportKMZ -exportWPT -exportMP; do
    result[$n$sw]=$(best 3 "$bin/export-batch" "$sw" "$root/app")
  done
  result[$n-gpsbabel-kml]=$(best 3 gpsbabel -i gpx -f "$root/points.gpx" -o kml -F "$root/out/g.kml")
  result[$n-gpsbabel-ozi]=$(best 1 gpsbabel -i gpx -f "$root/points.gpx" -o ozi -F "$root/out/g.wpt")
  cd "$work"
  rm -rf "$root"
done

printf '%-10s %-20s %10s %10s\n' marks run wall_s cpu_s
for n in "${sizes[@]}"; do
  for k in -exportKMZ -exportWPT -exportMP -gpsbabel-kml -gpsbabel-ozi; do
    read -r w c <<<"${result[$n$k]}"
    printf '%-10s %-20s %10s %10s\n' "$n" "${k#-}" "$w" "$c"
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
for n in "${sizes[@]}"; do
  read -r kw kc <<<"${result[$n-exportKMZ]}"
  read -r ww wc <<<"${result[$n-exportWPT]}"
  read -r mw mc <<<"${result[$n-exportMP]}"
  read -r gkw gkc <<<"${result[$n-gpsbabel-kml]}"
  read -r gow goc <<<"${result[$n-gpsbabel-ozi]}"
  echo "$n marks (wall / cpu):"
  echo "  gpsbabel->kml / exportKMZ  $(ratio "$gkw" "$kw") / $(ratio "$gkc" "$kc")   (target >= 5)"
  echo "  gpsbabel->ozi / exportWPT  $(ratio "$gow" "$ww") / $(ratio "$goc" "$wc")   (target >= 20)"
  echo "  exportMP / exportWPT       $(ratio "$mw" "$ww") / $(ratio "$mc" "$wc")   (target <= 1.5)"
done
if [ ${#sizes[@]} -ge 2 ]; then
  small=${sizes[0]} large=${sizes[-1]}
  echo "$large / $small marks (wall / cpu, target <= 5.5 for 1,000,000 / 200,000):"
  for sw in -exportKMZ -exportWPT -exportMP; do
    read -r sw_w sw_c <<<"${result[$small$sw]}"
    read -r lw lc <<<"${result[$large$sw]}"
    echo "  ${sw#-}  $(ratio "$lw" "$sw_w") / $(ratio "$lc" "$sw_c")"
  done
fi
