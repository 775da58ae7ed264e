#!/usr/bin/env bash
# Times whole batch exports (tables to file, one process each) against
# gpsbabel converting the same points from GPX and against gzip -9 of the
# KMZ's own document, on generated projects of point marks. Every figure is
# the median of three runs (gpsbabel to OziExplorer: one run), wall and CPU
# (user + system) seconds, with the peak memory against the marks file.
#
#   bench/export/run_export_bench.sh [build dir] [mark counts...]
#   default: build 200000 1000000
#
# BASELINE=<another build dir> times that build's exports in the same run
# (before and after) and checks that its KMZ document and files are the same
# bytes. At the smallest size the export is also timed on a project whose
# names all begin with the same 24 bytes.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(200000 1000000)
bin="$build/bench/export"
baseline=${BASELINE:+$(cd "$BASELINE" && pwd)}
for tool in gpsbabel gzip unzip; do
  command -v $tool >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="Common beginning of name"  # 24 bytes

# median <runs> <command...>: "wall cpu peak_kb", medians over the runs.
median() {
  local runs=$1 walls=() cpus=() peaks=() line
  shift
  for ((i = 0; i < runs; i++)); do
    line=$(/usr/bin/time -f '%e %U %S %M' "$@" 2>&1 >/dev/null | tail -1)
    read -r w u s m <<<"$line"
    walls+=("$w")
    cpus+=("$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')")
    peaks+=("$m")
  done
  mid() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  echo "$(mid "${walls[@]}") $(mid "${cpus[@]}") $(mid "${peaks[@]}")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

declare -A result size
run_project() {  # <key> <root>
  local key=$1 root=$2
  size[$key]=$(stat -c %s "$root/app/marks.sml")
  mkdir -p "$root/out" "$root/base"
  cd "$root/out"
  for sw in -exportKMZ -exportWPT -exportMP; do
    result[$key$sw]=$(median 3 "$bin/export-batch" "$sw" "$root/app")
    if [ -n "$baseline" ]; then
      cd "$root/base"
      result[$key-base$sw]=$(median 3 "$baseline/bench/export/export-batch" "$sw" "$root/app")
      cd "$root/out"
    fi
  done
  unzip -tq waybook.kmz >/dev/null || { echo "unzip -t refused waybook.kmz" >&2; exit 1; }
  unzip -p waybook.kmz waybook.kml >"$root/doc.kml"
  result[$key-gzip]=$(median 3 sh -c "gzip -9 <'$root/doc.kml' >'$root/doc.kml.gz'")
  if [ -n "$baseline" ]; then
    cmp -s <(unzip -p "$root/base/waybook.kmz" waybook.kml) "$root/doc.kml" &&
      cmp -s "$root/base/waybook.wpt" waybook.wpt && cmp -s "$root/base/waybook.mp" waybook.mp ||
      { echo "$key: the files differ from the baseline's" >&2; exit 1; }
    echo "$key: KMZ document, WPT and MP files identical to the baseline's"
  fi
  cd "$work"
}

small=${sizes[0]}
for n in "${sizes[@]}"; do
  root="$work/p$n"
  "$bin/export-bench-project" "$root" "$n"
  run_project "$n" "$root"
  cd "$root/out"
  result[$n-gpsbabel-kml]=$(median 3 gpsbabel -i gpx -f "$root/points.gpx" -o kml -F g.kml)
  result[$n-gpsbabel-ozi]=$(median 1 gpsbabel -i gpx -f "$root/points.gpx" -o ozi -F g.wpt)
  cd "$work"
  if [ "$n" = "$small" ]; then
    "$bin/export-bench-project" "$work/prefix" "$n" "$prefix"
    run_project prefix "$work/prefix"
    rm -rf "$work/prefix"
  fi
  rm -rf "$root"
done

echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %-20s %8s %8s %9s %8s\n' marks run wall_s cpu_s peak_MB peak/file
for key in "${sizes[@]}" prefix; do
  runs=(-exportKMZ -exportWPT -exportMP)
  [ -n "$baseline" ] && runs+=(-base-exportKMZ -base-exportWPT -base-exportMP)
  [ "$key" != prefix ] && runs+=(-gpsbabel-kml -gpsbabel-ozi)
  runs+=(-gzip)
  for k in "${runs[@]}"; do
    read -r w c m <<<"${result[$key$k]}"
    printf '%-10s %-20s %8s %8s %9.1f %8s\n' "$key" "${k#-}" "$w" "$c" \
      "$(awk -v m="$m" 'BEGIN { print m / 1024 }')" \
      "$(awk -v m="$m" -v s="${size[$key]}" 'BEGIN { printf "%.2f", m * 1024 / s }')"
  done
done

# ratios <label> <result a> <result b> [target]: a / b, wall and CPU.
ratios() {
  local aw ac bw bc
  read -r aw ac _ <<<"${result[$2]}"
  read -r bw bc _ <<<"${result[$3]}"
  echo "  $1  $(ratio "$aw" "$bw") / $(ratio "$ac" "$bc")${4:+   ($4)}"
}

echo
for n in "${sizes[@]}"; do
  echo "$n marks (wall / cpu):"
  ratios "gpsbabel->kml / exportKMZ " "$n-gpsbabel-kml" "$n-exportKMZ" "target >= 2.5"
  ratios "exportKMZ / gzip -9 of KML" "$n-exportKMZ" "$n-gzip" "target <= 0.8"
  ratios "gpsbabel->ozi / exportWPT " "$n-gpsbabel-ozi" "$n-exportWPT" "target >= 20"
  ratios "gpsbabel->ozi / exportMP  " "$n-gpsbabel-ozi" "$n-exportMP" "target >= 20"
done
if [ ${#sizes[@]} -ge 2 ]; then
  large=${sizes[-1]}
  echo "$large / $small marks (wall / cpu, target <= 5.2):"
  for sw in -exportKMZ -exportWPT -exportMP; do ratios "${sw#-}" "$large$sw" "$small$sw"; done
fi
echo "names with a 24-byte common beginning / short names, $small marks (wall / cpu, target <= 1.2):"
for sw in -exportKMZ -exportWPT -exportMP; do ratios "${sw#-}" "prefix$sw" "$small$sw"; done
