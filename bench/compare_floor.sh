#!/bin/sh
# The standard workload in the engine against the same world in bare Bullet: runs
# peer_workload and bullet_floor alternately, full and physics-only, for several rounds, and
# prints each round and the median ratio (engine cost / floor cost; 1.00 is the floor).
# Usage: bench/compare_floor.sh [ROUNDS] [BUILD_DIR]   (defaults: 9 rounds, build)
# Pin it to spare cores on a busy machine: taskset -c 12,13 bench/compare_floor.sh
set -eu
rounds=${1:-9}
bin=${2:-build}/bench
for b in peer_workload bullet_floor; do
  [ -x "$bin/$b" ] || { echo "missing $bin/$b: build first" >&2; exit 2; }
done

# Plain sh, no awk: costs are printed with two decimals, so they compare as integers.
cost() { "$bin/$1" $2 | sed -n 's/.*mean_us_per_frame=\([0-9]*\.[0-9][0-9]\).*/\1/p'; }
hundredths() { echo "$1" | sed 's/\.//; s/^0*\([0-9]\)/\1/'; }
ratio() {
  r=$(( $(hundredths "$1") * 1000 / $(hundredths "$2") ))
  printf '%d.%03d' $((r / 1000)) $((r % 1000))
}
# The middle line of a sorted list (the lower middle of an even count).
median() { sort -n | sed -n "$(( ($(wc -l <"$1") + 1) / 2 ))p"; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%-13s %5s %10s %10s %7s\n' workload round engine_us floor_us ratio
for mode in full physics-only; do
  flag=
  [ "$mode" = physics-only ] && flag=--physics-only
  i=1
  while [ "$i" -le "$rounds" ]; do
    # Alternating, so a change in the machine's load falls on both.
    e=$(cost peer_workload "$flag")
    f=$(cost bullet_floor "$flag")
    r=$(ratio "$e" "$f")
    printf '%-13s %5d %10s %10s %7s\n' "$mode" "$i" "$e" "$f" "$r"
    echo "$e" >>"$tmp/$mode.e"
    echo "$f" >>"$tmp/$mode.f"
    echo "$r" >>"$tmp/$mode.r"
    i=$((i + 1))
  done
done
echo
printf '%-13s %10s %10s %12s\n' median engine_us floor_us ratio
for mode in full physics-only; do
  printf '%-13s %10s %10s %12s\n' "$mode" "$(median "$tmp/$mode.e" <"$tmp/$mode.e")" \
    "$(median "$tmp/$mode.f" <"$tmp/$mode.f")" "$(median "$tmp/$mode.r" <"$tmp/$mode.r")"
done
"$bin/peer_workload" | sed 's/^/peer_workload: /'
"$bin/bullet_floor" | sed 's/^/bullet_floor:  /'
